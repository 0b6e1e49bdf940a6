// JsonText: parsing JSON that comes from outside (files on disk, downloads).
//
// The parser runs iteratively, so deep nesting ("[[[[..." for megabytes) costs
// heap, not stack, and numbers are read at full precision so that a value
// written back reads the same. A NUL byte anywhere is damage: JSON never holds
// one raw, and the parser would take it for the end of the text.
#pragma once
#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace engine {

class JsonText {
public:
    /// Parses text into doc. False with `why` (a short English reason) and `offset`
    /// (byte where it went wrong) when the text is not one JSON value.
    static bool parse(const std::string& text, rapidjson::Document& doc, std::string& why, size_t& offset);
};

}  // namespace engine
