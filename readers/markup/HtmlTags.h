#pragma once
// The tags the HTML reader knows: start and end tags to actions and sub-codes.
#include "readers/markup/TaggedDocumentReader.h"

extern const MarkupTagTable HtmlStartTags;
extern const MarkupTagTable HtmlEndTags;
