#pragma once
// The reader "abiword": AbiWord documents (XML).
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateAbiWordReader(const FormatInfo&);
void RegisterAbiWordReader();

// The pairs of a "props" value ("font-weight:bold; font-style:italic"): keys and values without the
// white space around them; a key without ':' has an empty value. At most MaxAbiWordProps pairs are
// kept.
constexpr std::size_t MaxAbiWordProps = 256;
using AbiWordProps = std::vector<std::pair<std::string_view, std::string_view>>;
AbiWordProps ParseAbiWordProps(std::string_view text);
// The same into props, which keeps its memory from one tag to the next.
void ParseAbiWordProps(std::string_view text, AbiWordProps& props);
