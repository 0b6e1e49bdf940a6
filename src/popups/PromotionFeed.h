// PromotionFeed: reads the three promotion feeds of the web service (the
// featured game, the poster slots, the more-games list) from the text of their
// downloaded files. Feeds come from the network, so nothing in them is
// trusted: a file that does not parse or lacks its member gives no entries, an
// element that is not an object or a value that is not a string reads as empty
// strings, and nesting depth cannot exhaust the stack (the parse is iterative).
// Pure functions: no engine, no globals.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class PromotionFeed {
public:
    /// One element of a feed: picture URL, store link and (more games only) display name.
    struct Entry {
        std::string image;
        std::string link;
        std::string name;
    };

    /// Files shorter than this hold no feed at all.
    static constexpr size_t kMinFeedBytes = 3;
    /// Poster slots of the banner feed ("banner1" .. "banner5").
    static constexpr int kPosterSlots = 5;

    /// True for a feed file of fewer than kMinFeedBytes bytes.
    static bool isEmpty(const std::string& text) { return text.size() < kMinFeedBytes; }

    /// "singlegame": every element in order, "icon" and "ituneslink".
    static std::vector<Entry> parseSingleGame(const std::string& text);
    /// "banner<slot>" (slot 1..5; any other slot gives nothing): every element in order,
    /// "bannerlandscape" or "bannerportrait" as the image, and "ituneslink".
    static std::vector<Entry> parseBanner(const std::string& text, int slot, bool landscape);
    /// "moregame": the first maxEntries elements, "icon", "ituneslink" and "appname".
    static std::vector<Entry> parseMoreGames(const std::string& text, size_t maxEntries);
};
