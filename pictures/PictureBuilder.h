#pragma once
// A reader that can give its document as a picture alone (the metafile readers): asked for the
// picture of a block that another picture embeds, it builds the picture and writes no text, and
// hands the picture to the picture inclusion afterwards.
class ImageObj;

class PictureBuilder {
 public:
  // Builds the picture only and writes no text; false when the reader cannot.
  virtual bool BuildPictureOnly() = 0;
  // Gives away a copy of the picture built, which the caller then owns (null when none could be had).
  virtual bool HandOverPicture(ImageObj*& picture) = 0;

 protected:
  ~PictureBuilder() = default;
};
