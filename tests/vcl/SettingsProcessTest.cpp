#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "SettingsTestUtil.h"

namespace {

class SettingsProcessTest : public SettingsTest {
 protected:
  std::string Store() { return zv::settings::RegistryStorePath(); }

  // Runs Body in a child process; answers its exit status as waitpid reports it.
  static pid_t Spawn(const std::function<int()>& Body) {
    pid_t Child = ::fork();
    if (Child == 0) {
      int Code = 1;
      try {
        Code = Body();
      } catch (...) {
      }
      ::_exit(Code);
    }
    return Child;
  }
  static int Wait(pid_t Child) {
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Status;
  }
};

TEST_F(SettingsProcessTest, TwoProgramsSavingAtOnceBothKeepTheirValues) {
  for (int Round = 0; Round < 50; ++Round) {
    std::filesystem::remove(Store());
    int Gate[2];
    ASSERT_EQ(::pipe(Gate), 0);
    pid_t Children[2];
    for (int Writer = 0; Writer < 2; ++Writer) {
      Children[Writer] = Spawn([&, Writer] {
        char Go;
        ::close(Gate[1]);
        if (::read(Gate[0], &Go, 1) < 0) return 2;
        TOwned<TRegistry> Reg(New<TRegistry>());
        if (!Reg->OpenKey("\\Shared", true)) return 3;
        for (int I = 0; I < 1000; ++I) {
          Reg->WriteInteger("W" + std::to_string(Writer) + "_" + std::to_string(I), I);
          if (I % 500 == 499) Reg->Flush();
        }
        return 0;
      });
    }
    ::close(Gate[0]);
    ::close(Gate[1]);  // both start now
    for (pid_t Child : Children) ASSERT_EQ(Wait(Child), 0);
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("Shared", false));
    int Present = 0;
    for (int Writer = 0; Writer < 2; ++Writer)
      for (int I = 0; I < 1000; ++I)
        Present += Reg->ValueExists("W" + std::to_string(Writer) + "_" + std::to_string(I));
    ASSERT_EQ(Present, 2000) << "round " << Round;
  }
}

TEST_F(SettingsProcessTest, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
  {
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("K", true));
    Reg->WriteInteger("A", 1);
  }
  const std::string Before = ReadText(Store());
  pid_t Child = Spawn([] {
    zv::settings::SetBeforeRenameHook([] { ::raise(SIGKILL); });
    TOwned<TRegistry> Reg(New<TRegistry>());
    Reg->OpenKey("K", false);
    Reg->WriteInteger("A", 2);
    Reg->Flush();
    return 0;
  });
  int Status = Wait(Child);
  ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  EXPECT_EQ(ReadText(Store()), Before);

  // The stale temporary file is left over and in nobody's way.
  TOwned<TRegistry> Reg(New<TRegistry>());
  ASSERT_TRUE(Reg->OpenKey("K", false));
  EXPECT_EQ(Reg->ReadInteger("A"), 1);
  Reg->WriteInteger("B", 3);
  Reg->Flush();
  Reg.reset();
  TOwned<TRegistry> Again(New<TRegistry>());
  ASSERT_TRUE(Again->OpenKey("K", false));
  EXPECT_EQ(Again->ReadInteger("A"), 1);
  EXPECT_EQ(Again->ReadInteger("B"), 3);
}

TEST_F(SettingsProcessTest, AReadOnlyFolderRefusesTheWriteNamingTheFileAndTheReason) {
  {
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("K", true));
    Reg->WriteInteger("A", 1);
  }
  const std::string Before = ReadText(Store());
  const std::string Path = Store();
  const std::string Denied = std::strerror(EACCES);
  // In a child, so that a privileged test run, whom no mode stops, can drop to an ordinary user.
  pid_t Child = Spawn([&] {
    if (::geteuid() == 0) {
      ::chmod(Root.c_str(), 0711);
      ::chmod((Root + "/config").c_str(), 0711);
      if (::chown(Folder.c_str(), 65534, 65534) != 0 || ::chown(Path.c_str(), 65534, 65534) != 0) return 4;
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 5;
    }
    ::chmod(Folder.c_str(), 0500);
    TRegistry* Reg = New<TRegistry>();
    Reg->OpenKey("K", false);
    Reg->WriteInteger("A", 2);
    int Code = 6;
    try {
      Reg->Flush();
    } catch (const ERegistryException& E) {
      Code = E.Message().find(Path) == std::string::npos ? 7 : 0;
    }
    try {
      Reg->Free();  // tries again, and keeps quiet about what Flush reported
    } catch (const ERegistryException&) {
      return 8;
    }
    // A file never written has no lock file yet: the reason is the folder's mode, not the missing lock.
    TIniFile* Ini = New<TIniFile>("fresh.ini");
    Ini->WriteString("S", "n", "v");
    try {
      Ini->UpdateFile();
      Code = 9;
    } catch (const EIniFileException& E) {
      if (E.Message().find(Denied) == std::string::npos) Code = 10;
    }
    Ini->Free();
    return Code;
  });
  EXPECT_EQ(Wait(Child), 0);
  EXPECT_EQ(ReadText(Store()), Before);
}

TEST_F(SettingsProcessTest, WritersKilledMidSaveLeaveNoTemporaryBehindTheNextWriter) {
  const auto Temporaries = [&] {
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      Count += Entry.path().filename().string().find(".tmp.") != std::string::npos;
    return Count;
  };
  {
    TOwned<TRegistry> Reg(New<TRegistry>());
    ASSERT_TRUE(Reg->OpenKey("K", true));
    Reg->WriteInteger("A", 1);
  }
  // Each writer saves a large store over and over until it is killed: at a varying moment, or, every
  // third round, on purpose between its temporary file's sync and its rename.
  const std::string Block(256 << 10, 'x');
  for (int Round = 0; Round < 30; ++Round) {
    const bool AtTheRename = Round % 3 == 0;
    pid_t Child = Spawn([&] {
      if (AtTheRename) zv::settings::SetBeforeRenameHook([] { ::raise(SIGKILL); });
      TOwned<TRegistry> Reg(New<TRegistry>());
      Reg->OpenKey("K", false);
      for (int I = 0;; ++I) {
        Reg->WriteBinaryData("B" + std::to_string(I % 4), Block.data(), int(Block.size()) - I % 7);
        Reg->Flush();
      }
      return 0;
    });
    if (!AtTheRename) {
      ::usleep(useconds_t(1000 + Round * 1733 % 30000));
      ::kill(Child, SIGKILL);
    }
    int Status = Wait(Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << "round " << Round;
    EXPECT_LE(Temporaries(), 1) << "round " << Round << ": the writers before the last one left theirs";
  }
  TOwned<TRegistry> Reg(New<TRegistry>());
  EXPECT_TRUE(Reg->ReadProblems().empty());
  ASSERT_TRUE(Reg->OpenKey("K", false));
  EXPECT_EQ(Reg->ReadInteger("A"), 1);
  Reg->WriteInteger("A", 2);
  Reg->Flush();
  EXPECT_EQ(Temporaries(), 0);
}

}  // namespace
