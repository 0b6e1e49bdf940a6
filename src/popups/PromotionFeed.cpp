/*
 * Turns promotion feeds, which are JSON text, into lists of entries. The parse functions differ in
 * the array they name, the member keys and the entry limit; walk() does the shared work. Empty,
 * malformed or wrongly shaped text gives an empty list, not an error.
 */
#include "popups/PromotionFeed.h"

#include <rapidjson/document.h>

#include <string>

namespace {

using Value = rapidjson::Value;

/// The string member of an element, or "" when the element is no object, lacks it,
/// or holds something else there.
std::string stringMember(const Value& element, const char* key) {
    // FindMember() may only be called on an object, so this test must stay ahead of it.
    if (!element.IsObject()) return {};
    auto it = element.FindMember(key);
    if (it == element.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The member names to read from each element of one kind of feed.
struct Keys {
    const char* image;
    const char* link;
    const char* name;  // null: the feed has no names
};

std::vector<PromotionFeed::Entry> walk(const std::string& text, const char* arrayKey, const Keys& keys,
                                       size_t maxEntries) {
    std::vector<PromotionFeed::Entry> out;
    if (PromotionFeed::isEmpty(text)) return out;
    rapidjson::Document doc;
    // Iterative parsing keeps nesting off the call stack, so deeply nested text can't overflow it.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return out;
    auto member = doc.FindMember(arrayKey);
    if (member == doc.MemberEnd() || !member->value.IsArray()) return out;
    for (const Value& element : member->value.GetArray()) {
        // Tested before adding, so a limit of 0 gives no entries. An element that is no object
        // still adds an entry with empty fields, which keeps list positions equal to array
        // positions.
        if (out.size() >= maxEntries) break;
        PromotionFeed::Entry entry;
        entry.image = stringMember(element, keys.image);
        entry.link = stringMember(element, keys.link);
        if (keys.name) entry.name = stringMember(element, keys.name);
        out.push_back(std::move(entry));
    }
    return out;
}

// The largest size_t, a size the list can't reach, so it means no limit.
constexpr size_t kAll = static_cast<size_t>(-1);

}  // namespace

std::vector<PromotionFeed::Entry> PromotionFeed::parseSingleGame(const std::string& text) {
    return walk(text, "singlegame", {"icon", "ituneslink", nullptr}, kAll);
}

std::vector<PromotionFeed::Entry> PromotionFeed::parseBanner(const std::string& text, int slot, bool landscape) {
    // Slots count from 1: slot 2 reads the array "banner2", and a slot out of range gives an empty
    // list without parsing.
    if (slot < 1 || slot > kPosterSlots) return {};
    const std::string key = "banner" + std::to_string(slot);
    return walk(text, key.c_str(), {landscape ? "bannerlandscape" : "bannerportrait", "ituneslink", nullptr}, kAll);
}

std::vector<PromotionFeed::Entry> PromotionFeed::parseMoreGames(const std::string& text, size_t maxEntries) {
    return walk(text, "moregame", {"icon", "ituneslink", "appname"}, maxEntries);
}
