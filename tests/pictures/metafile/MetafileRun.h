#pragma once
// Runs a metafile reader on bytes in memory, as the image loaders do, and keeps what it produced: the
// EPS text of the picture, the record trace, the messages and the run's counts.
#include <string>
#include <vector>

struct MetafileRun {
  std::string eps;  // empty when the picture is empty
  std::string log;
  std::string messages;
  int parsed = 0;  // what ParseWmf / ParseEmf answered
  int corrupted = 0;
  int ignored = 0;
  int images = 0;  // pictures of the chain: rasters and the drawing
  // Each picture of the chain placed in millimetres: x, y (its lower left corner), width, height; and
  // whether it is a raster.
  struct Placed {
    float x, y, width, height;
    bool raster;
  };
  std::vector<Placed> placed;
};

// How the reader runs: as the image loaders do, the drawing held and the records traced; or as a
// whole-document conversion does, the drawing streamed from the records; with or without the trace.
struct MetafileRunMode {
  bool streamed = false;
  bool traced = true;
};

MetafileRun RunWmf(const std::string& bytes, MetafileRunMode mode = {});
MetafileRun RunEmf(const std::string& bytes, MetafileRunMode mode = {});
