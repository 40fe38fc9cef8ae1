#pragma once
// Runs a program in a directory of its own and captures what it printed, its exit status and the
// files it left.
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;  // exit status; 128 + signal when it was killed
  std::string out;
  std::string err;
};

// A fresh temporary directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Runs program (found on PATH when it has no "/") with the arguments in directory dir; env holds "NAME=value" entries that replace the
// inherited environment; input is fed to standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                         const std::vector<std::string>& env = {}, const std::string& input = {});
