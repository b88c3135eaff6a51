// The keys are written once, in scene/KeyHelp.h's table, which the overlay draws. README.md, the
// manual page, the Windows README.txt and the web page's key table describe them in their own
// words; each must list exactly the table's keys: every key once, with a description that uses
// the key's gist word, and no key the program does not have. The checker itself is tried on
// lists with a key missing, one too many, one told twice and one told wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scene/KeyHelp.h"

namespace {

// One entry of a document's key list: the keys as written, what it says of them, and where.
struct Entry {
    std::string keys;
    std::string text;
    int line = 0;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    return out;
}

// The single keys of a document's key cell, lower case: "Up / Down" -> up, down; "C, X (held)"
// -> c, x; "Z, 1 to 5 (held)" -> z, 1, ..., 5; "mouse: drag with the left button" -> drag.
// Anything not recognised is kept as it is written, so that the caller reports it.
std::vector<std::string> keyNames(const std::string& cell) {
    static const std::map<std::string, std::vector<std::string>> kSynonyms = {
        {"arrows", {"up", "down", "left", "right"}},
        {"pgup", {"page up"}},
        {"pgdn", {"page down"}},
        {"drag with the left button", {"drag"}},
    };
    std::string text = std::regex_replace(lower(cell), std::regex(R"(\([^)]*\))"), "");
    text = std::regex_replace(text, std::regex(R"(\s+(or|and)\s+)"), ",");
    std::replace(text.begin(), text.end(), '/', ',');
    std::vector<std::string> names;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        part = std::regex_replace(trim(part), std::regex(R"(^mouse:?\s*)"), "");
        std::smatch range;
        if (part.empty())
            continue;
        if (std::regex_match(part, range, std::regex(R"(([0-9])\s*(to|-)\s*([0-9]))"))) {
            for (char c = range[1].str()[0]; c <= range[3].str()[0]; ++c)
                names.push_back(std::string(1, c));
        } else if (auto synonym = kSynonyms.find(part); synonym != kSynonyms.end()) {
            names.insert(names.end(), synonym->second.begin(), synonym->second.end());
        } else {
            names.push_back(part);
        }
    }
    return names;
}

// What is wrong with a document's key list against the table, one line per fault: empty when
// the list is right.
std::vector<std::string> keyListProblems(const std::vector<Entry>& entries) {
    std::map<std::string, const KeyHelp*> rowOf;
    for (const KeyHelp& row : keyHelp())
        for (const std::string& name : keyNames(row.names))
            rowOf[name] = &row;

    std::vector<std::string> problems;
    if (entries.empty())
        return {"no key list found"};
    std::map<std::string, int> listedAt;
    for (const Entry& entry : entries) {
        const std::string where = "line " + std::to_string(entry.line) + " (" + entry.keys + ")";
        const bool described = !trim(entry.text).empty();
        if (!described)
            problems.push_back(where + ": no description");
        for (const std::string& name : keyNames(entry.keys)) {
            const auto row = rowOf.find(name);
            if (row == rowOf.end()) {
                problems.push_back(where + ": '" + name + "' is no key of the program");
                continue;
            }
            if (listedAt.count(name)) {
                problems.push_back(where + ": '" + name + "' was told already on line " +
                                   std::to_string(listedAt[name]));
                continue;
            }
            listedAt[name] = entry.line;
            bool told = !described;  // said once for the entry already
            std::istringstream gists(row->second->gist);
            for (std::string gist; std::getline(gists, gist, '|');)
                told = told || lower(entry.text).find(gist) != std::string::npos;
            if (!told)
                problems.push_back(where + ": the description of '" + name + "' says none of \"" +
                                   row->second->gist + "\": " + entry.text);
        }
    }
    for (const auto& [name, row] : rowOf)
        if (!listedAt.count(name))
            problems.push_back("'" + name + "' (" + row->keys + ": " + row->action +
                               ") is missing");
    return problems;
}

// README.md: the table under "## Keys and mouse", "| keys | effect |".
std::vector<Entry> markdownEntries(const std::string& text) {
    std::vector<Entry> entries;
    const std::vector<std::string> all = lines(text);
    bool inSection = false, inTable = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& line = all[i];
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Keys and mouse";
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        const bool header = !inTable;
        inTable = true;
        if (header || line.rfind("|---", 0) == 0)
            continue;
        const auto second = line.find('|', 1);
        const auto third = line.find('|', second + 1);
        entries.push_back({trim(line.substr(1, second - 1)),
                           trim(line.substr(second + 1, third - second - 1)), int(i + 1)});
    }
    return entries;
}

// The manual page: under ".SH KEYS", each ".TP", ".B keys", then the description's lines.
std::vector<Entry> manualEntries(const std::string& text) {
    std::vector<Entry> entries;
    const std::vector<std::string> all = lines(text);
    bool inSection = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& line = all[i];
        if (line.rfind(".SH ", 0) == 0) {
            inSection = line == ".SH KEYS";
        } else if (!inSection) {
        } else if (line.rfind(".B ", 0) == 0) {
            entries.push_back({line.substr(3), "", int(i + 1)});
        } else if (line.rfind(".", 0) != 0 && !entries.empty()) {
            entries.back().text += (entries.back().text.empty() ? "" : " ") + line;
        }
    }
    return entries;
}

// The Windows README.txt: the lines indented under "Keys and mouse", keys and description
// apart by two spaces or more.
std::vector<Entry> indentedEntries(const std::string& text) {
    std::vector<Entry> entries;
    const std::vector<std::string> all = lines(text);
    bool inBlock = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string& line = all[i];
        if (line.rfind("Keys and mouse", 0) == 0) {
            inBlock = true;
            continue;
        }
        if (!inBlock)
            continue;
        if (line.rfind("  ", 0) != 0)
            break;
        const std::string item = trim(line);
        const auto gap = item.find("  ");
        entries.push_back({item.substr(0, gap),
                           gap == std::string::npos ? "" : trim(item.substr(gap)), int(i + 1)});
    }
    return entries;
}

// The web page: the rows of <table class="keys">, <th>keys</th><td>description</td>, with any
// markup inside the cells left out.
std::vector<Entry> pageEntries(const std::string& text) {
    std::vector<Entry> entries;
    const auto begin = text.find("<table class=\"keys\"");
    if (begin == std::string::npos)
        return entries;
    const auto end = text.find("</table>", begin);
    const std::regex row(R"(<th[^>]*>([\s\S]*?)</th>\s*<td[^>]*>([\s\S]*?)</td>)");
    const std::regex tag(R"(<[^>]*>)");
    for (auto it = std::sregex_iterator(text.begin() + std::ptrdiff_t(begin),
                                        text.begin() + std::ptrdiff_t(end), row);
         it != std::sregex_iterator(); ++it) {
        const auto offset = std::ptrdiff_t(begin) + it->position(0);
        const int line = 1 + int(std::count(text.begin(), text.begin() + offset, '\n'));
        entries.push_back({trim(std::regex_replace((*it)[1].str(), tag, "")),
                           trim(std::regex_replace((*it)[2].str(), tag, "")), line});
    }
    return entries;
}

std::string readSourceFile(const std::string& path) {
    std::ifstream in(std::string(FLUID_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& problem : problems)
        out += "\n  " + problem;
    return out;
}

struct Document {
    const char* path;
    std::vector<Entry> (*entries)(const std::string& text);
};

void PrintTo(const Document& document, std::ostream* out) {
    *out << document.path;
}

const Document kDocuments[] = {
    {"README.md", markdownEntries},
    {"packaging/linux/fluid_simd.1", manualEntries},
    {"packaging/windows/README.txt", indentedEntries},
    {"web/site/index.html", pageEntries},
};

class DocsKeyList : public ::testing::TestWithParam<Document> {};

TEST_P(DocsKeyList, ListsExactlyTheProgramsKeys) {
    const std::string text = readSourceFile(GetParam().path);
    ASSERT_FALSE(text.empty()) << "cannot read " << GetParam().path;
    const std::vector<std::string> problems = keyListProblems(GetParam().entries(text));
    EXPECT_TRUE(problems.empty()) << GetParam().path << joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Documents, DocsKeyList, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<Document>& info) {
                             std::string name = info.param.path;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](unsigned char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// The overlay's own rows, read as a document: its key column names the row's keys, and its
// words use the row's gist, like every other description.
TEST(DocsKeyListTable, TheOverlaysRowsAreAKeyListOfTheirOwn) {
    std::vector<Entry> rows;
    for (const KeyHelp& row : keyHelp())
        rows.push_back({row.keys, row.action, int(rows.size() + 1)});
    EXPECT_TRUE(keyListProblems(rows).empty()) << joined(keyListProblems(rows));
    for (const KeyHelp& row : keyHelp())
        EXPECT_EQ(keyNames(row.keys), keyNames(row.names)) << row.keys;
}

// The checker on a right list with one fault put in: it names the fault.
TEST(DocsKeyListChecker, FindsEachKindOfFault) {
    std::vector<Entry> right;
    for (const KeyHelp& row : keyHelp())
        right.push_back({row.keys, row.action, int(right.size() + 1)});
    const auto without = [&](const char* keys) {
        std::vector<Entry> out;
        std::copy_if(right.begin(), right.end(), std::back_inserter(out),
                     [&](const Entry& e) { return e.keys != keys; });
        return out;
    };
    const auto with = [&](Entry extra) {
        std::vector<Entry> out = right;
        out.push_back(std::move(extra));
        return out;
    };
    const auto changed = [&](const char* keys, const char* newKeys, const char* text) {
        std::vector<Entry> out = right;
        for (Entry& e : out)
            if (e.keys == keys) {
                e.keys = newKeys;
                e.text = text;
            }
        return out;
    };
    const struct {
        const char* fault;
        std::vector<Entry> entries;
        const char* expected;
    } cases[] = {
        {"W missing", without("W"), "'w' (W: view: particles / water) is missing"},
        {"one of a range missing", changed("1 - 5 (held)", "1 to 4 (held)", "restart"),
         "'5' (1 - 5 (held): restart with 1331 to 9261 particles) is missing"},
        {"a key the program lacks", with({"Q", "quit", 99}), "'q' is no key of the program"},
        {"an entry without words", changed("F12", "F12", " "), "line 13 (F12): no description"},
        {"a key told twice", with({"S", "shake the box", 99}), "'s' was told already"},
        {"a key told as another's", changed("W", "W", "shaking of the box"),
         "the description of 'w' says none of \"water\""},
        {"no list at all", {}, "no key list found"},
    };
    ASSERT_TRUE(keyListProblems(right).empty());
    for (const auto& c : cases) {
        const std::vector<std::string> problems = keyListProblems(c.entries);
        EXPECT_EQ(problems.size(), 1u) << c.fault << ":" << joined(problems);
        EXPECT_NE(joined(problems).find(c.expected), std::string::npos)
            << c.fault << ":" << joined(problems);
    }
}

// The key cells as the documents write them.
TEST(DocsKeyListChecker, ReadsTheWaysTheDocumentsWriteKeys) {
    const struct {
        const char* cell;
        std::vector<std::string> names;
    } cases[] = {
        {"Up / Down", {"up", "down"}},
        {"Page Up, Page Down, mouse wheel", {"page up", "page down", "wheel"}},
        {"C, X (held)", {"c", "x"}},
        {"Z, 1 to 5 (held)", {"z", "1", "2", "3", "4", "5"}},
        {"1 - 5 (held)", {"1", "2", "3", "4", "5"}},
        {"H or F1", {"h", "f1"}},
        {"Drag, wheel", {"drag", "wheel"}},
        {"mouse: drag with the left button", {"drag"}},
        {"arrows", {"up", "down", "left", "right"}},
        {"PgUp / PgDn", {"page up", "page down"}},
        {"C and X", {"c", "x"}},
        {"Shift", {"shift"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyNames(c.cell), c.names) << c.cell;
}

}  // namespace
