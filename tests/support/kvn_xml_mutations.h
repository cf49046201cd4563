// kvn_xml_mutations: seeded changes of a well-formed XML text, for the
// tests that feed a reader of the program's files what a damaged or hostile
// file holds. Case n of a seed is always the same text. Every tenth case
// nests elements deeply (300 to 100,000 levels) at a random place; the others
// flip bytes, cut the text short, repeat or drop a piece, put odd values
// into attributes (non-finite, huge, negative, empty, words) or change a
// name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace kvn_test {

class kvn_xml_mutations {
public:
    static constexpr int case_count = 1000;

    kvn_xml_mutations(std::uint32_t seed, std::string valid) : seed_(seed), valid_(std::move(valid)) {}

    // Whether a report carries a message code: letters, three digits, a
    // colon ("LS011: ..."), anywhere in it.
    static bool coded(const std::string& report) {
        for (std::size_t at = report.find(':'); at != std::string::npos; at = report.find(':', at + 1)) {
            std::size_t start = at;
            int digits = 0;
            while (start > 0 && digits < 3 && report[start - 1] >= '0' && report[start - 1] <= '9') --start, ++digits;
            if (digits == 3 && start > 0 && report[start - 1] >= 'A' && report[start - 1] <= 'Z') return true;
        }
        return false;
    }

    // The text of case n.
    std::string text(int n) const {
        std::mt19937 random(seed_ * 7919u + static_cast<std::uint32_t>(n));
        std::string text = valid_;
        if (n % 10 == 9) return nested(random, text);
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes && !text.empty(); ++i) text = changed(random, text);
        return text;
    }

private:
    static std::size_t place(std::mt19937& random, const std::string& text) {
        return text.empty() ? 0 : random() % text.size();
    }

    static std::string nested(std::mt19937& random, const std::string& text) {
        static constexpr int depths[] = {300, 1000, 5000, 100000};
        const int depth = depths[random() % 4];
        // Inside the root element: after the first '>'.
        std::size_t at = text.find('>');
        at = at == std::string::npos ? 0 : at + 1;
        std::string open;
        std::string close;
        for (int i = 0; i < depth; ++i) {
            const bool plain = random() % 2 == 0;
            open += plain ? "<a>" : "<b x=\"1\">";
            close += plain ? "</a>" : "</b>";
        }
        std::string reversed;  // the closing tags, innermost first
        for (std::size_t end = close.size(); end > 0;) {
            const std::size_t start = close.rfind('<', end - 1);
            reversed += close.substr(start, end - start);
            end = start;
        }
        close = reversed;
        return text.substr(0, at) + open + close + text.substr(at);
    }

    static std::string changed(std::mt19937& random, std::string text) {
        static const char* const values[] = {"nan",         "inf",     "-inf", "1e39", "-1e39", "99999999999999999999",
                                             "-2147483649", "-1",      "",     "abc",  "0x10",  "1,5",
                                             "&amp;",       "\xff\xfe"};
        switch (random() % 8) {
            case 0: {  // one byte flipped
                const std::size_t at = place(random, text);
                text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
                return text;
            }
            case 1:  // cut short
                return text.substr(0, place(random, text));
            case 2: {  // a piece repeated
                const std::size_t at = place(random, text);
                const std::string piece = text.substr(at, 1 + random() % 64);
                std::string repeated;
                for (std::uint32_t i = 0, times = 1 + random() % 50; i < times; ++i) repeated += piece;
                return text.insert(at, repeated);
            }
            case 3: {  // a piece dropped
                const std::size_t at = place(random, text);
                return text.erase(at, 1 + random() % 32);
            }
            case 4:
            case 5: {  // an attribute's value replaced
                std::size_t quote = text.find("=\"", place(random, text));
                if (quote == std::string::npos) quote = text.find("=\"");
                if (quote == std::string::npos) return text;
                const std::size_t end = text.find('"', quote + 2);
                if (end == std::string::npos) return text;
                return text.replace(quote + 2, end - quote - 2, values[random() % std::size(values)]);
            }
            case 6: {  // an element's name changed
                std::size_t open = text.find('<', place(random, text));
                if (open == std::string::npos || open + 1 >= text.size()) return text;
                text[open + 1] = static_cast<char>('a' + random() % 26);
                return text;
            }
            default: {  // a stray element or text put in
                static const char* const pieces[] = {
                    "<x/>", "<", "</a>", "<!-- ", "<![CDATA[", "&#0;", "&bogus;", "\"", "<?xml version=\"1.0\"?>"};
                return text.insert(place(random, text), pieces[random() % std::size(pieces)]);
            }
        }
    }

    std::uint32_t seed_;
    std::string valid_;
};

}  // namespace kvn_test
