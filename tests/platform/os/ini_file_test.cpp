#include "os/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const std::string& name) {
  fs::path dir = fs::path(TARNIVO_TEST_TMP) / "ini_file" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(IniFile, ReadsLikeTheProfileFunctions) {
  const os::TIniFile ini = os::TIniFile::FromText(
      "OutputDir=before any section\n"
      "[Other]\nOutputDir=other\n"
      " [ setup ] trailing\r\n"
      "; OutputFormat=9\n"
      "  outputdir =  /a b/c  \r\n"
      "OutputDir=second\n"
      "OutputOption=\n"
      "Flag\n"
      "[Setup]\nOutputFormat=7\n");
  EXPECT_EQ(ini.ReadString("Setup", "OutputDir", "x"), "/a b/c");
  EXPECT_EQ(ini.ReadString("SETUP", "OUTPUTDIR", "x"), "/a b/c");
  EXPECT_EQ(ini.ReadString("Setup", "OutputOption", "0"), "");
  // The first section of the name wins; a key only in a later one is missing.
  EXPECT_EQ(ini.ReadString("Setup", "OutputFormat", "0"), "0");
  EXPECT_EQ(ini.ReadString("Setup", "Flag", "d"), "d");
  EXPECT_EQ(ini.ReadString("Other", "OutputDir", ""), "other");
  EXPECT_EQ(ini.ReadString("Missing", "OutputDir", "def"), "def");
}

TEST(IniFile, AMissingOrUnreadableFileReadsAsEmpty) {
  const fs::path dir = Scratch("missing");
  os::TIniFile missing(dir / "Setup.ini");
  EXPECT_EQ(missing.ReadString("Setup", "OutputOption", "0"), "0");
  EXPECT_EQ(missing.Text(), "");
  os::TIniFile folder(dir);  // a folder where the file should be
  EXPECT_EQ(folder.ReadString("Setup", "OutputFormat", "0"), "0");
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"value replaced, the line's form kept", "; c\r\n[Setup]\r\n  OutputDir =  old  \r\nX=1\r\n", "Setup", "outputdir",
       "/new", "; c\r\n[Setup]\r\n  OutputDir =  /new\r\nX=1\r\n"},
      {"key added after the section's last line", "[Setup]\nA=1\n\n\n[Other]\nB=2\n", "Setup", "OutputFormat", "3",
       "[Setup]\nA=1\nOutputFormat=3\n\n\n[Other]\nB=2\n"},
      {"key added to an empty last section", "[Other]\nB=2\n[Setup]", "Setup", "OutputOption", "1",
       "[Other]\nB=2\n[Setup]\nOutputOption=1\n"},
      {"section added with the file's line ends", "; only a comment\r\nB=2", "Setup", "OutputDir", "",
       "; only a comment\r\nB=2\r\n[Setup]\r\nOutputDir=\r\n"},
      {"new file", "", "Setup", "OutputFormat", "0", "[Setup]\nOutputFormat=0\n"},
      {"the same value changes nothing", "[Setup]\nOutputFormat=2", "Setup", "OutputFormat", "2",
       "[Setup]\nOutputFormat=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::TIniFile ini = os::TIniFile::FromText(c.before);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ini.Text(), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.value);
    EXPECT_EQ(ini.Modified(), std::string(c.before) != c.after);
  }
}

// A value with a blank at either end, or one that is itself between double quotes, is stored
// between double quotes, so that reading, which trims the blanks and takes one pair of quotes
// away, gives it back as written; every other value is stored as it is.
TEST(IniFile, EveryValueReadsBackAsWrittenAfterAStore) {
  const fs::path dir = Scratch("quotes");
  const fs::path file = dir / "Setup.ini";
  const struct {
    const char* name;
    const char* value;
    const char* line;  // the key's line as stored
  } cases[] = {
      {"trailing blank", "/tmp/sp ", "OutputDir=\"/tmp/sp \""},
      {"leading blank", " /tmp/sp", "OutputDir=\" /tmp/sp\""},
      {"blanks at both ends", "  /tmp/sp  ", "OutputDir=\"  /tmp/sp  \""},
      {"only blanks", "   ", "OutputDir=\"   \""},
      {"a tab at the end", "/tmp/sp\t", "OutputDir=\"/tmp/sp\t\""},
      {"a tab at the start", "\t/tmp/sp", "OutputDir=\"\t/tmp/sp\""},
      {"between quotes", "\"q\"", "OutputDir=\"\"q\"\""},
      {"two quotes", "\"\"", "OutputDir=\"\"\"\""},
      {"a quote, then a blank", "\"a \"", "OutputDir=\"\"a \"\""},
      {"only begins with a quote", "\"q", "OutputDir=\"q"},
      {"only ends with a quote", "q\"", "OutputDir=q\""},
      {"one quote", "\"", "OutputDir=\""},
      {"quotes inside", "a \"b\" c", "OutputDir=a \"b\" c"},
      {"plain", "/a b/c", "OutputDir=/a b/c"},
      {"empty", "", "OutputDir="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    {
      os::TIniFile ini(file);
      ini.WriteString("Setup", "OutputDir", c.value);
      EXPECT_EQ(ini.ReadString("Setup", "OutputDir", "?"), c.value);
      ini.UpdateFile();
    }
    EXPECT_EQ(ReadAll(file), std::string("[Setup]\n") + c.line + "\n");
    EXPECT_EQ(os::TIniFile(file).ReadString("Setup", "OutputDir", "?"), c.value);
    // Written again over a stored value, in place of it, the same.
    {
      os::TIniFile ini(file);
      ini.WriteString("Setup", "OutputDir", "old");
      ini.WriteString("Setup", "OutputDir", c.value);
      ini.UpdateFile();
    }
    EXPECT_EQ(ReadAll(file), std::string("[Setup]\n") + c.line + "\n");
    EXPECT_EQ(os::TIniFile(file).ReadString("Setup", "OutputDir", "?"), c.value);
  }
}

// A pair of quotes goes only where the writer puts one: around a text with blanks at its ends or
// its own pair. Quotes that the user typed into a value stored before values were quoted ("dq3",
// "a b", "") stay, so that such a file reads as it always did.
TEST(IniFile, AValueBetweenQuotesReadsWithoutThemOnlyWhereTheWriterPutThem) {
  const os::TIniFile ini = os::TIniFile::FromText(
      "[Setup]\n"
      "Trimmed =  value  \n"
      "Quoted= \" a \" \n"
      "Lone=\"\n"
      "Once=\"\"x\"\"\n"
      "Open=\"abc\n"
      "Inside=a\"b\"\n"
      "OutputDir=\"dq3\"\n"
      "Blank= \"a b\"\n"
      "Empty=\"\"\n"
      "Tab=\"\ta\"\n");
  const struct {
    const char* key;
    const char* read;
  } cases[] = {
      {"Trimmed", "value"}, {"Quoted", " a "},       {"Lone", "\""},         {"Once", "\"x\""},
      {"Open", "\"abc"},    {"Inside", "a\"b\""},    {"OutputDir", "\"dq3\""}, {"Blank", "\"a b\""},
      {"Empty", "\"\""},    {"Tab", "\ta"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("Setup", c.key, "?"), c.read) << c.key;
}

TEST(IniFile, RefusesWhatOneLineCannotHold) {
  os::TIniFile ini = os::TIniFile::FromText("[Setup]\nA=1\n");
  EXPECT_THROW(ini.WriteString("Setup", "OutputDir", "a\nB=2"), os::EIniFileError);
  EXPECT_THROW(ini.WriteString("Setup", "Out=Dir", "a"), os::EIniFileError);
  EXPECT_THROW(ini.WriteString("Setup", "[Key", "a"), os::EIniFileError);
  EXPECT_THROW(ini.WriteString("Set]up", "Key", "a"), os::EIniFileError);
  EXPECT_THROW(ini.WriteString("Setup", " Key", "a"), os::EIniFileError);
  EXPECT_THROW(ini.WriteString("", "Key", "a"), os::EIniFileError);
  EXPECT_EQ(ini.Text(), "[Setup]\nA=1\n");
  EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, UpdateFileStoresOnlyChangesAndKeepsThePermissions) {
  const fs::path dir = Scratch("update");
  const fs::path file = dir / "Setup.ini";
  const std::string original = "# mine\r\n[Setup]\r\nOutputDir=/x\r\n[Keep]\r\nK=v";
  std::ofstream(file, std::ios::binary) << original;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    os::TIniFile untouched(file);
    untouched.UpdateFile();  // nothing changed: not even rewritten
  }
  EXPECT_EQ(ReadAll(file), original);
  os::TIniFile ini(file);
  ini.WriteString("Setup", "OutputDir", "/y");
  ini.WriteString("Setup", "OutputFormat", "5");
  ini.UpdateFile();
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ReadAll(file), "# mine\r\n[Setup]\r\nOutputDir=/y\r\nOutputFormat=5\r\n[Keep]\r\nK=v");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing is left beside the file.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() == "Setup.ini" ? 0 : 1;
  EXPECT_EQ(entries, 0);

  // A new file gets the usual permissions: 0666 less the umask.
  const mode_t before = ::umask(027);
  os::TIniFile fresh(dir / "New.ini");
  fresh.WriteString("Setup", "OutputFormat", "0");
  fresh.UpdateFile();
  ::umask(before);
  EXPECT_EQ(fs::status(dir / "New.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(IniFile, AFailedStoreLeavesTheFileAsItWasAndSaysWhy) {
  const fs::path dir = Scratch("failed");
  const fs::path file = dir / "Setup.ini";
  const std::string original = "[Setup]\nOutputDir=/x\n";
  std::ofstream(file, std::ios::binary) << original;
  // A file-size limit below the new content: the write beside fails, the file stays.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    os::TIniFile ini(file);
    ini.WriteString("Setup", "OutputDir", std::string(200, 'a'));
    try {
      ini.UpdateFile();
    } catch (const os::EIniFileError& e) {
      _exit(std::string(e.what()).find("Cannot write") == 0 ? 3 : 4);
    }
    _exit(5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadAll(file), original);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() == "Setup.ini" ? 0 : 1;
  EXPECT_EQ(entries, 0);

  // A folder that refuses new files.
  os::TIniFile nowhere(dir / "no such folder" / "Setup.ini");
  nowhere.WriteString("Setup", "OutputFormat", "1");
  EXPECT_THROW(nowhere.UpdateFile(), os::EIniFileError);
}
