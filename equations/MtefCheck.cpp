#include "equations/MtefCheck.h"

// The copy of an "Equation Native" stream: a 28-byte header whose data length accounts for the
// rest of the file exactly, then MTEF data. The reader starts at the data, so a hit moves the
// cursor there. When the data also starts with an MTEF version the equation wins outright: the
// counts of the WordPerfect 4.x and 1.x checks, which look at the data after this one, can take
// its records for groups.
int CheckMtef(ByteView& input, FormatInfo* record) {
  constexpr u16 HeaderLength = 28;
  constexpr int CertainScore = 1024;  // above any count of groups among 512 codes
  ByteView header = input.From(0);
  u16 headerLength = header.LE16();
  u32 headerVersion = header.LE32();
  header.Skip(2);
  u32 dataLength = header.LE32();
  header.Seek(HeaderLength);
  const u8 mtefVersion = header.U8();
  // the product version and subversion, bytes 3 and 4 of the MTEF data
  header.Seek(HeaderLength + 3);
  u16 productVersion = header.BE16();
  if (header.Failed() || headerLength != HeaderLength || headerVersion > 0x2FFFF ||
      u64{headerLength} + dataLength != input.Size())
    return 0;
  record->longName = record->readerName = "MTEF";
  record->extension = "MTF";
  record->version = productVersion;
  record->documentStart = headerLength;
  input.Seek(headerLength);
  return mtefVersion >= 2 && mtefVersion <= 5 ? CertainScore : 1;
}
