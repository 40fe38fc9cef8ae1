#include "core/Messages.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "utils/Alloc.h"

extern char** environ;

namespace {

std::string Str(const DynString& s) { return s.Text(); }

// Sets and unsets environment variables for one test and puts back what was there before.
class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnelle-messages-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The full name of an executable found on PATH, empty when there is none.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs a program with the given arguments, without a shell; true when it exits with status 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Binding(const char* domain) {
  const char* dir = bindtextdomain(domain, nullptr);
  return dir != nullptr ? dir : "";
}

// ExpandEnvVars reads only variables of its own prefix, so that no real variable can disturb it.
struct EnvSetting {
  const char* name;
  const char* value;  // null: unset
};

TEST(ExpandEnvVarsTest, Cases) {
  struct Case {
    std::vector<EnvSetting> env;
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {{{"VT_A", "/usr"}}, "$(VT_A)/x", "/usr/x", "a set variable"},
      {{{"VT_A", nullptr}}, "$(VT_A)/x", "/x", "an unset variable gives nothing"},
      {{{"VT_A", ""}}, "[$(VT_A)]", "[]", "an empty value"},
      {{{"VT_A", "ab"}}, "$(VT_A)-$(VT_A)", "ab-ab", "every reference is replaced"},
      {{{"VT_A", "$(VT_B)/share"}, {"VT_B", "/opt"}}, "$(VT_A)/locale", "/opt/share/locale",
       "a value that holds a reference is expanded in turn"},
      {{{"VT_A", "/usr"}}, "$(VT_A)/$(VT_B", "/usr/$(VT_B",
       "an unterminated reference after a completed one keeps the text expanded so far"},
      {{}, "/x/$(VT_A", "/x/$(VT_A", "only an unterminated reference: unchanged"},
      {{}, "/usr/share/locale", "/usr/share/locale", "no reference: unchanged"},
      {{}, "", "", "the empty text"},
      {{}, "a$()b", "ab", "an empty name gives nothing"},
      {{{"VT_A", "x"}}, "$$(VT_A)$", "$x$", "a lone dollar stays"},
      {{{"VT_A", "x"}}, "($(VT_A))", "(x)", "parentheses around a reference stay"},
      {{{"VT_A", "x)y"}}, "$(VT_A)", "x)y", "a parenthesis in a value is no reference end"},
      {{{"VT_A", "$(VT_"}, {"VT_B", "b"}}, "$(VT_A)B)", "b", "a value may open a reference that the text closes"},
      {{{"VT_A", "$(VT_"}}, "$(VT_A)!", "$(VT_!", "a value that opens a reference nothing closes"},
      {{{"VT_A", "a"}, {"VT_B", "b"}, {"VT_A$(VT_B", "odd"}}, "$(VT_A$(VT_B))", ")",
       "references do not nest: the name runs to the first parenthesis and names no variable"},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    for (const EnvSetting& setting : c.env) {
      if (setting.value != nullptr) {
        env.Set(setting.name, setting.value);
      } else {
        env.Unset(setting.name);
      }
    }
    EXPECT_EQ(Str(ExpandEnvVars(c.text)), c.expected) << c.text << ": " << c.why;
  }
}

// A variable that refers to itself must not expand for ever: the expansion stops after 64
// replacements, with the reference still in the text.
TEST(ExpandEnvVarsTest, SelfReferenceStops) {
  EnvGuard env;
  env.Set("VT_A", "$(VT_A)x");
  EXPECT_EQ(Str(ExpandEnvVars("$(VT_A)")), "$(VT_A)" + std::string(64, 'x'));

  env.Set("VT_A", "$(VT_B)");
  env.Set("VT_B", "$(VT_A)");
  std::string cycle = Str(ExpandEnvVars("<$(VT_A)>"));
  EXPECT_TRUE(cycle == "<$(VT_A)>" || cycle == "<$(VT_B)>") << cycle;
}

// Nor may one that doubles itself grow without bound.
TEST(ExpandEnvVarsTest, ResultLengthIsBounded) {
  EnvGuard env;
  env.Set("VT_A", "$(VT_A)" + std::string(1000, 'y') + "$(VT_A)");
  DynString grown = ExpandEnvVars("$(VT_A)");
  EXPECT_LE(grown.Length(), 32768);
  EXPECT_GT(grown.Length(), 30000) << "replaces as long as the text fits";
  EXPECT_NE(SafeStrStr(grown.Text(), "$(VT_A)"), nullptr) << "the rest stays unexpanded";

  env.Set("VT_A", std::string(40000, 'z'));
  EXPECT_EQ(Str(ExpandEnvVars("$(VT_A)")), "$(VT_A)") << "a value beyond the bound is not taken";

  env.Unset("VT_B");
  std::string longText(40000, 'w');
  EXPECT_EQ(Str(ExpandEnvVars((longText + "$(VT_B)").c_str())), longText) << "a long text may still shrink";
}

// Out of memory, the expansion stops where it is: a reference is never replaced by nothing just
// because its value could not be copied.
TEST(ExpandEnvVarsTest, AllocationFailureStopsCleanly) {
  EnvGuard env;
  env.Set("VT_A", "x");
  env.Set("VT_B", "y");
  DynString text("$(VT_A)/$(VT_B)");
  bool completed = false;
  for (int n = 1; n <= 12; ++n) {
    FailAllocationAfter(n);
    std::string result = Str(ExpandEnvVars(text));
    FailAllocationAfter(0);
    EXPECT_TRUE(result.empty() || result == "$(VT_A)/$(VT_B)" || result == "x/$(VT_B)" || result == "x/y")
        << "failing allocation " << n << " gave " << result;
    completed = completed || result == "x/y";
  }
  EXPECT_TRUE(completed) << "enough memory completes the expansion";
}

// The catalogue functions change process-wide state: the locale, the current text domain and the
// domain bindings. Each test gets them back as they were.
class CatalogueTest : public ::testing::Test {
 protected:
  static constexpr const char* NoCatalogueDomain = "varnelle-test-no-catalogue";

  void SetUp() override {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    savedLocale_ = locale != nullptr ? locale : "C";
    const char* domain = textdomain(nullptr);
    savedDomain_ = domain != nullptr ? domain : "messages";
    savedBinding_ = Binding(TextDomain);
    savedNoCatalogueBinding_ = Binding(NoCatalogueDomain);
    for (const char* name : {"LOCALEDIR", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env_.Unset(name);
  }

  void TearDown() override {
    // The codeset binding cannot be undone through the interface; UTF-8 is what the program sets anyway.
    bindtextdomain(TextDomain, savedBinding_.c_str());
    bindtextdomain(NoCatalogueDomain, savedNoCatalogueBinding_.c_str());
    textdomain(savedDomain_.c_str());
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  // Selects German messages through a locale that every glibc system has. glibc ignores LANGUAGE
  // when the messages locale is "C" (or "POSIX"), because the output of programs in that locale is
  // fixed by POSIX. "C.UTF-8" is a different name, built into glibc since 2.35 (Debian 12 has it
  // without any generated locales), so LANGUAGE=de takes effect there.
  void SelectGermanMessages() {
    env_.Set("LC_ALL", "C.UTF-8");
    env_.Set("LANGUAGE", "de");
  }

  // Compiles a German catalogue of the domain with one made-up message under dir; false when it
  // could not be made. Written in ISO-8859-1 so that the test also sees the conversion to UTF-8.
  static bool MakeGermanCatalogue(const std::string& msgfmt, const std::filesystem::path& dir) {
    std::filesystem::path messages = dir / "de" / "LC_MESSAGES";
    std::error_code error;
    std::filesystem::create_directories(messages, error);
    if (error) return false;
    std::filesystem::path po = dir / "de.po";
    {
      std::ofstream out(po, std::ios::binary);
      out << "msgid \"\"\n"
             "msgstr \"\"\n"
             "\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"
             "\"Content-Transfer-Encoding: 8bit\\n\"\n"
             "\n"
             "msgid \"Catalogue self-test: greetings\"\n"
             "msgstr \"Katalog-Selbsttest: Gr\xFC\xDF"
             "e\"\n";
      if (!out) return false;
    }
    return RunProgram({msgfmt, "-o", (messages / (std::string(TextDomain) + ".mo")).string(), po.string()});
  }

  EnvGuard env_;

 private:
  std::string savedLocale_;
  std::string savedDomain_;
  std::string savedBinding_;
  std::string savedNoCatalogueBinding_;
};

TEST_F(CatalogueTest, InitSelectsLocaleAndBindsDirectory) {
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "the C.UTF-8 locale is missing";
  struct Case {
    const char* localeDir;  // null: LOCALEDIR unset
    const char* expected;
  } cases[] = {
      {nullptr, VARNELLE_LOCALEDIR},
      {"", VARNELLE_LOCALEDIR},
      {"/srv/catalogues", "/srv/catalogues"},
      {"$(VT_ROOT)/share/locale", "/opt/varnelle/share/locale"},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.Set("LC_ALL", "C.UTF-8");
    env.Set("VT_ROOT", "/opt/varnelle");
    if (c.localeDir != nullptr) env.Set("LOCALEDIR", c.localeDir);
    std::setlocale(LC_ALL, "C");
    bindtextdomain(TextDomain, "/nowhere");
    textdomain("messages");

    InitMessageCatalogue(TextDomain);

    const char* shown = c.localeDir != nullptr ? c.localeDir : "(unset)";
    EXPECT_EQ(Binding(TextDomain), c.expected) << "LOCALEDIR=" << shown;
    EXPECT_STREQ(textdomain(nullptr), TextDomain) << "LOCALEDIR=" << shown;
    EXPECT_STREQ(bind_textdomain_codeset(TextDomain, nullptr), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C.UTF-8") << "taken from the environment";
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8") << "taken from the environment";
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "numbers keep their decimal point";
  }
}

TEST_F(CatalogueTest, TranslatesThroughCompiledCatalogue) {
  std::string msgfmt = FindOnPath("msgfmt");
  if (msgfmt.empty()) GTEST_SKIP() << "msgfmt is not on PATH";
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "the C.UTF-8 locale is missing";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(MakeGermanCatalogue(msgfmt, dir.path()));
  env_.Set("LOCALEDIR", dir.path().string());
  SelectGermanMessages();

  InitMessageCatalogue(TextDomain);

  EXPECT_STREQ(_("Catalogue self-test: greetings"), "Katalog-Selbsttest: Gr\xC3\xBC\xC3\x9F"
                                                    "e")
      << "translated, and converted to UTF-8";
  EXPECT_STREQ(_("Catalogue self-test: not translated"), "Catalogue self-test: not translated");

  // A catalogue was found, so the fallback leaves the binding alone.
  FallbackLocaleDir("/elsewhere/bin/varnelle", TextDomain);
  EXPECT_EQ(Binding(TextDomain), dir.path().string());
  EXPECT_STREQ(_("Catalogue self-test: greetings"), "Katalog-Selbsttest: Gr\xC3\xBC\xC3\x9F"
                                                    "e");
}

TEST_F(CatalogueTest, FallbackFindsCatalogueBesideProgram) {
  std::string msgfmt = FindOnPath("msgfmt");
  if (msgfmt.empty()) GTEST_SKIP() << "msgfmt is not on PATH";
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "the C.UTF-8 locale is missing";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(MakeGermanCatalogue(msgfmt, dir.path() / "bin" / "locale"));
  env_.Set("LOCALEDIR", (dir.path() / "no-catalogues-here").string());
  SelectGermanMessages();

  InitMessageCatalogue(TextDomain);
  ASSERT_STREQ(_("Catalogue self-test: greetings"), "Catalogue self-test: greetings");
  FallbackLocaleDir(("\"" + (dir.path() / "bin" / "varnelle").string()).c_str(), TextDomain);

  EXPECT_EQ(Binding(TextDomain), (dir.path() / "bin" / "locale").string());
  EXPECT_STREQ(_("Catalogue self-test: greetings"), "Katalog-Selbsttest: Gr\xC3\xBC\xC3\x9F"
                                                    "e");
}

TEST_F(CatalogueTest, FallbackDirectoryFromProgramPath) {
  struct Case {
    const char* programPath;
    const char* expected;
  } cases[] = {
      {"/opt/varnelle/bin/varnelle", "/opt/varnelle/bin/locale"},
      {"bin/varnelle", "bin/locale"},
      {"\"/opt/my tools/varnelle", "/opt/my tools/locale"},
      {"c:\\tools\\conv.exe", "c:\\tools/locale"},
      {"/varnelle", "/locale"},
      {"varnelle", "./locale"},
      {"", "./locale"},
      {nullptr, "./locale"},
  };
  for (const Case& c : cases) {
    bindtextdomain(NoCatalogueDomain, "/nowhere");
    FallbackLocaleDir(c.programPath, NoCatalogueDomain);
    EXPECT_EQ(Binding(NoCatalogueDomain), c.expected) << (c.programPath != nullptr ? c.programPath : "(none)");
  }
}

}  // namespace
