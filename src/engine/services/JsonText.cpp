/*
 * Parses text with RapidJSON and reports a failure as a reason and a byte offset, both reset on
 * success.
 */
#include "engine/services/JsonText.h"

#include <rapidjson/error/en.h>

namespace engine {

bool JsonText::parse(const std::string& text, rapidjson::Document& doc, std::string& why, size_t& offset) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    doc.Parse<kFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        why = rapidjson::GetParseError_En(doc.GetParseError());
        offset = doc.GetErrorOffset();
        return false;
    }
    // Checked after parsing, because "{}" followed by a NUL and more text parses as plain "{}";
    // here it fails with offset 2.
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        why = "a NUL byte";
        offset = nul;
        return false;
    }
    why.clear();
    offset = 0;
    return true;
}

}  // namespace engine
