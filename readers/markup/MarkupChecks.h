#pragma once
// The detection checks of the markup and text formats and their places in detection. Text in UTF-8
// or UTF-16 without a byte-order mark is a last resort: many binary formats hold as many zero bytes
// as UTF-16 text.
#include "core/FormatDetection.h"
#include "utils/ByteView.h"

constexpr int UnicodeTextOrder = 50;
constexpr int HtmlOrder = 70;
constexpr int XmlOrder = 90;
constexpr int DocBookOrder = 100;
constexpr int AccentOrder = 110;
constexpr int RtfOrder = 120;
constexpr int T602Order = 180;
constexpr int Utf8TextOrder = LastResortOrder;
constexpr int Utf16TextOrder = LastResortOrder + 10;

// After blanks, comments, declarations and META tags, the first element is HTML (score 1; 2 after a
// byte-order mark, above the Unicode text that the file also is).
int CheckHtml(ByteView& input, FormatInfo* record);
// Case-sensitive: an XML declaration ("XML", score 1), followed by a DOCTYPE of AbiWord ("abiword",
// 2) or DocBook ("docbook", 3), or a first element of DocBook (3).
int CheckXml(ByteView& input, FormatInfo* record);
// A first element BOOK, ARTICLE or CHAPTER in any case (score 2).
int CheckDocBook(ByteView& input, FormatInfo* record);
// A first tag "<VER ...>" whose text names the maker.
int CheckAccent(ByteView& input, FormatInfo* record);

// Text with a byte-order mark. FE FF 00 00 is not taken for big-endian UTF-16: those are the first
// bytes of many binary files.
int CheckUnicodeText(ByteView& input, FormatInfo* record);
int CheckRtf(ByteView& input, FormatInfo* record);
// More than two control lines before the first line of text.
int CheckT602(ByteView& input, FormatInfo* record);
// Text whose first MiB is valid UTF-8 without a NUL byte, with at least one character beyond ASCII
// (plain ASCII stays unknown: it is any format's text).
int CheckUtf8Text(ByteView& input, FormatInfo* record);
// UTF-16 text without a byte-order mark, of either byte order: of even length, at least half of its
// first 4 KiB characters with a zero high byte (the zero bytes at odd offsets for little-endian, at
// even ones for big-endian), none of them a NUL or a control character but tab, line and page ends.
int CheckUtf16Text(ByteView& input, FormatInfo* record);
