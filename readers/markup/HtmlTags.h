#pragma once
// The tags the HTML reader knows: start and end tags to actions and sub-codes.
#include <span>

#include "readers/markup/TaggedDocumentReader.h"

extern const std::span<const MarkupTagRow> HtmlStartTags;
extern const std::span<const MarkupTagRow> HtmlEndTags;
