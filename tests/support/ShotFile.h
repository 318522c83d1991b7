#pragma once
// Where a picture kept for a person to look at is written: the notes folder when this machine has one,
// else the temporary folder.

#include <filesystem>
#include <string>

inline std::string ShotFile(const std::string& Name) {
  const std::filesystem::path Notes = "/work/notes";
  const std::filesystem::path Folder = std::filesystem::is_directory(Notes) ? Notes : std::filesystem::temp_directory_path();
  return (Folder / Name).string();
}
