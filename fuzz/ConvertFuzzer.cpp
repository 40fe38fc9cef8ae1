// One whole conversion per input: the bytes become a document file, the program converts it with
// the arguments a batch user would give, and the run state is put back before the next input. Any
// document must end in a result or an exit status - never a crash, a sanitizer report or a leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "charsets/CharsetConverter.h"
#include "core/Conversion.h"
#include "core/RunState.h"
#include "readers/ReaderList.h"

namespace {

// A private directory for the document, its intermediate files and the output, made at the first
// input and removed when the process ends normally.
class Workspace {
 public:
  Workspace() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/varnelle-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("varnelle fuzzer: cannot make its directory");
      std::abort();
    }
    dir_ = pattern;
    input_ = dir_ + "/input";
    // The deciphered copy of a protected document goes to the temporary directory: here, where a
    // copy that a run leaves behind is found.
    setenv("TMPDIR", dir_.c_str(), 1);
    output_ = dir_ + "/input.tex";
    // The messages of millions of runs would drown the fuzzer's own; VARNELLE_FUZZ_MESSAGES=1
    // shows them, which helps when one input is replayed.
    const char* show = std::getenv("VARNELLE_FUZZ_MESSAGES");
    if (show == nullptr || *show != '1') quiet_ = std::fopen("/dev/null", "w");
    InitCharsetTables();
    RegisterCodePageTables();
    // As the program's main does: without the readers every input would end as an unknown format.
    RegisterAllReaders();
  }
  ~Workspace() {
    RemoveFiles();
    rmdir(dir_.c_str());
    if (quiet_ != nullptr) std::fclose(quiet_);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  int Convert(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(input_.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
      std::perror("varnelle fuzzer: cannot write the document");
      std::abort();
    }
    if (quiet_ != nullptr) ThisRun().MessageStream = quiet_;
    // A mutated equation stream soon fails detection's length test; one that still begins with the
    // stream's 28-byte header goes to the equation reader all the same, as -FORCE-MTEF sends it.
    const bool equation = size >= 2 && data[0] == 28 && data[1] == 0;
    // In batch (-SS) with the password of the protected seeds: a wrong password ends the run rather
    // than wait on standard input. The pictures go to a folder of the workspace, emptied with it
    // after every input.
    const char* argv[] = {"varnelle",   "-SS",          "-no-interactive", "-s",         "abc", "-fig-output-dir",
                          FigureFolder, input_.c_str(), output_.c_str(),   "-FORCE-MTEF"};
    int status = RunConversionInProcess(static_cast<int>(std::size(argv)) - (equation ? 0 : 1), argv);
    CheckNothingLeft();
    ResetRunState();
    RemoveFiles();
    return status;
  }

 private:
  // A run, finished or ended early, leaves the document and at most its output and its pictures: a
  // temporary or work file left behind is a fault like a crash.
  void CheckNothingLeft() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored)) {
      std::string name = entry.path().string();
      if (name == input_ || name == output_) continue;
      if (name == dir_ + "/" + FigureFolder) {
        CheckOnlyPictures(name);
        continue;
      }
      std::fprintf(stderr, "varnelle fuzzer: the run left %s behind\n", name.c_str());
      std::abort();
    }
  }

  // The figure folder holds finished pictures only, never a private file of the run.
  static void CheckOnlyPictures(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".eps" && name.rfind(".varnelle-", 0) != 0) continue;
      std::fprintf(stderr, "varnelle fuzzer: the run left %s behind\n", entry.path().c_str());
      std::abort();
    }
  }

  static constexpr const char* FigureFolder = "figs";

  // The document and its output; a run removes its own intermediate and work files, and whatever
  // else it might leave goes too, so that one input cannot influence the next.
  void RemoveFiles() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

  std::string dir_;
  std::string input_;
  std::string output_;
  FILE* quiet_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  workspace.Convert(data, size);
  return 0;
}
