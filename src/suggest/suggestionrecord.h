#pragma once

#include "net/text.h"

// The six boxes of the suggestion form, as typed (the content's line breaks as CR LF).
struct SuggestionFields {
    Text title;
    Text name;
    Text email;
    Text phone;
    Text homepage;
    Text content;
};

// The guest-book record uploaded for one suggestion, in code page 936. It begins and ends with CR LF; the box
// texts go in unchanged. floorNumber stands between 第 and 楼 on its first line, tail after its closing line.
Text SuggestionRecord(const SuggestionFields &fields, const Text &floorNumber, const Text &tail);
