#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "SettingsTestUtil.h"

namespace {

namespace fs = std::filesystem;

// What stands at a path, to show that a refused file is left as it was.
struct TPathState {
  mode_t Type = 0;
  ino_t Inode = 0;
  dev_t Device = 0;
  std::string LinkTarget;
  bool operator==(const TPathState&) const = default;
  friend std::ostream& operator<<(std::ostream& Out, const TPathState& S) {
    return Out << "type " << std::oct << S.Type << std::dec << " inode " << S.Inode << " device " << S.Device
               << " link \"" << S.LinkTarget << "\"";
  }
};

TPathState StateOf(const std::string& Path) {
  TPathState State;
  struct stat Info {};
  if (::lstat(Path.c_str(), &Info) != 0) return State;
  State.Type = Info.st_mode & S_IFMT;
  State.Inode = Info.st_ino;
  State.Device = Info.st_rdev;
  std::error_code Error;
  if (S_ISLNK(Info.st_mode)) State.LinkTarget = fs::read_symlink(Path, Error).string();
  return State;
}

std::vector<std::string> NamesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The settings classes behind one face: a file at Path, opened, read and written through the class.
struct TSettingsClass {
  const char* Name;
  std::function<std::string()> Path;
  std::function<TObject*()> Open;
  std::function<std::string(TObject*)> Read;  // the value written last, "" when none
  std::function<void(TObject*, const std::string&)> Write;  // records the value and writes now
};

const TSettingsClass kClasses[] = {
    {"INI file", [] { return zv::settings::SettingsFolder() + "/kind.ini"; },
     [] { return New<TIniFile>("kind.ini"); },
     [](TObject* Obj) { return static_cast<TIniFile*>(Obj)->ReadString("S", "n", ""); },
     [](TObject* Obj, const std::string& Value) {
       static_cast<TIniFile*>(Obj)->WriteString("S", "n", Value);
       static_cast<TIniFile*>(Obj)->UpdateFile();
     }},
    {"registry store", [] { return zv::settings::RegistryStorePath(); }, [] { return New<TRegistry>(); },
     [](TObject* Obj) {
       auto* Reg = static_cast<TRegistry*>(Obj);
       return Reg->OpenKey("\\S", false) && Reg->ValueExists("n") ? Reg->ReadString("n") : std::string();
     },
     [](TObject* Obj, const std::string& Value) {
       auto* Reg = static_cast<TRegistry*>(Obj);
       Reg->OpenKey("\\S", true);
       Reg->WriteString("n", Value);
       Reg->Flush();
     }},
};

class SettingsPathKindTest : public SettingsTest {
 protected:
  void TearDown() override {
    if (FSocket >= 0) ::close(FSocket);
    ::alarm(0);
    SettingsTest::TearDown();
  }

  void MakeSocket(const std::string& Path) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    ASSERT_LT(Path.size(), sizeof(Address.sun_path));
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    FSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(FSocket, 0);
    ASSERT_EQ(::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0) << std::strerror(errno);
  }

  int FSocket = -1;
};

// Every kind of thing that can stand at a settings file's path, for both classes: a regular file and a
// link to one are read and written (through the link, in the target's own folder); anything else is
// refused on open and on write, naming the path and what stands there, and nothing is read, written or
// made beside it. Devices are nodes of the null device made here, never the system's.
TEST_F(SettingsPathKindTest, OnlyRegularFilesAndLinksToThemAreReadAndWritten) {
  // A reader that opened a FIFO would wait for a writer for ever: end the run instead of hanging it.
  ::alarm(120);
  const bool CanMakeDevices = ::mknod((Root + "/probe").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
  struct TKind {
    const char* Name;
    std::function<void(const std::string& Path)> Make;  // replaces the regular file at Path
    std::string Refusal;                                // "" when the kind is read and written
  };
  const std::string Elsewhere = Root + "/elsewhere";
  const std::string Device = Root + "/null";
  const std::string Missing = Root + "/missing.ini";
  const auto Removed = [](const std::string& Path) {
    fs::remove(Path);
    return Path.c_str();
  };
  const TKind Kinds[] = {
      {"regular file", [](const std::string&) {}, ""},
      {"link to a regular file",
       [&](const std::string& Path) {
         fs::create_directories(Elsewhere);
         fs::rename(Path, Elsewhere + "/target");
         fs::create_symlink(Elsewhere + "/target", Path);
       },
       ""},
      {"link to a device",
       [&](const std::string& Path) {
         if (CanMakeDevices) {
           ASSERT_EQ(::mknod(Device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
         }
         fs::remove(Path);
         fs::create_symlink(CanMakeDevices ? Device : "/dev/null", Path);
       },
       CanMakeDevices ? "it links to \"" + Device + "\", which is a character device, not a regular file"
                      : "it links to \"/dev/null\", which is a character device, not a regular file"},
      {"device",
       [&](const std::string& Path) {
         ASSERT_EQ(::mknod(Removed(Path), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
       },
       "it is a character device, not a regular file"},
      {"FIFO", [&](const std::string& Path) { ASSERT_EQ(::mkfifo(Removed(Path), 0600), 0); },
       "it is a FIFO, not a regular file"},
      {"socket", [&](const std::string& Path) { MakeSocket(Removed(Path)); }, "it is a socket, not a regular file"},
      {"folder", [&](const std::string& Path) { ASSERT_EQ(::mkdir(Removed(Path), 0700), 0); },
       "it is a folder, not a regular file"},
      {"dangling link", [&](const std::string& Path) { fs::create_symlink(Missing, Removed(Path)); },
       "it links to \"" + Missing + "\", which does not exist"},
  };
  for (const TSettingsClass& Class : kClasses) {
    for (const TKind& Kind : Kinds) {
      SCOPED_TRACE(std::string(Class.Name) + " at a " + Kind.Name);
      // Without mknod (an unprivileged run) only a link to the system's null device is tried, and only
      // opened: the open refuses it before anything is written.
      const bool OpenOnly = !CanMakeDevices && std::string_view(Kind.Name) == "link to a device";
      if (!CanMakeDevices && std::string_view(Kind.Name) == "device") continue;
      fs::remove_all(Folder);
      fs::remove_all(Elsewhere);
      fs::remove(Device);
      if (FSocket >= 0) ::close(std::exchange(FSocket, -1));
      const std::string Path = Class.Path();
      {
        TOwned<TObject> Seed(Class.Open());
        Class.Write(Seed.get(), "old");
      }

      // Written by an object that read the regular file before the thing took its place.
      TObject* Writer = OpenOnly ? nullptr : Class.Open();
      if (Writer) {
        EXPECT_EQ(Class.Read(Writer), "old");
      }
      Kind.Make(Path);
      if (HasFatalFailure()) return;
      const TPathState Before = StateOf(Path);
      const TPathState DeviceBefore = StateOf(Device);
      const std::vector<std::string> NamesBefore = NamesIn(Folder);
      if (Writer) {
        try {
          Class.Write(Writer, "new");
          EXPECT_EQ(Kind.Refusal, "") << "written";
        } catch (const Exception& E) {
          EXPECT_NE(E.Message().find("\"" + Path + "\": " + Kind.Refusal), std::string::npos) << E.Message();
        }
        try {
          Writer->Free();
        } catch (const Exception&) {
        }
      }

      // Opened afresh.
      std::optional<std::string> Read;
      try {
        TOwned<TObject> Reader(Class.Open());
        Read = Class.Read(Reader.get());
        EXPECT_EQ(Kind.Refusal, "") << "opened";
      } catch (const Exception& E) {
        EXPECT_NE(E.Message().find("\"" + Path + "\": " + Kind.Refusal), std::string::npos) << E.Message();
      }

      if (Kind.Refusal.empty()) {
        EXPECT_EQ(Read, "new");
        EXPECT_EQ(StateOf(Path).Type, Before.Type) << "a link stays a link";
        EXPECT_EQ(StateOf(Path).LinkTarget, Before.LinkTarget);
        if (Before.Type == S_IFLNK) {
          EXPECT_EQ(NamesIn(Folder), NamesBefore) << "neither lock nor temporary file beside the link";
          EXPECT_TRUE(Exists(Elsewhere + "/.target.lock"));
        }
      } else {
        EXPECT_EQ(StateOf(Path), Before);
        EXPECT_EQ(StateOf(Device), DeviceBefore);
        EXPECT_EQ(NamesIn(Folder), NamesBefore) << "nothing made beside it";
        EXPECT_FALSE(Exists(Missing));
      }
    }
  }
}

}  // namespace
