// Effect file reader; the format is described in EffectFile.h.
#include "gfx/formats/EffectFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "gfx/formats/FileBytes.h"

namespace gfx {

namespace {

// Compares plain ASCII ranges, so the result doesn't depend on the locale. Parameter names that
// pass are pasted into GLSL declarations by stageText.
bool isIdentifier(std::string_view s) {
    if (s.empty() || s.size() > 63)
        return false;
    auto alpha = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// Splits on runs of spaces and tabs. No returned word is empty, which lets parseEffect look at
// w[0][0] once it knows w isn't empty. The words are views into line and live only as long as its
// text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Three digits at most keep the value within 999, so it can't overflow. Leading zeros are accepted
// ("007" is 7), and *out is written only on success.
bool parseIndex(std::string_view s, unsigned* out) {
    if (s.empty() || s.size() > 3)
        return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *out = v;
    return true;
}

}  // namespace

// The result points into the sources vector, so it holds only while that vector isn't reallocated
// or destroyed; the finders below work the same way.
const EffectSource* EffectDescription::findSource(std::string_view name) const {
    for (const auto& s : sources)
        if (s.name == name)
            return &s;
    return nullptr;
}

const EffectTechnique* EffectDescription::findTechnique(std::string_view name) const {
    for (const auto& t : techniques)
        if (t.name == name)
            return &t;
    return nullptr;
}

// The address returned here is what parameterAt recognises.
const EffectParameter* EffectDescription::findParameter(std::string_view name) const {
    for (const auto& p : parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Only compares addresses and never reads through handle, so a foreign or null pointer yields
// null. A copy of the description has its parameters at other addresses, so handles from the
// original don't match there.
const EffectParameter* EffectDescription::parameterAt(const void* handle) const {
    for (const auto& p : parameters)
        if (&p == handle)
            return &p;
    return nullptr;
}

// Goes through the text line by line; what a line means depends on whether a source block is open,
// whether the header was seen and which technique came last. Source names in passes are checked
// only at the end, so a technique may come before the sources it uses.
EffectReadResult parseEffect(std::string_view text, std::string_view fileName) {
    EffectReadResult result;
    EffectDescription& fx = result.effect;
    unsigned lineNo = 0;
    auto fail = [&](const std::string& what) {
        result.ok = false;
        result.error = std::string(fileName) + ":" + std::to_string(lineNo) + ": " + what;
        return result;
    };
    if (text.size() > kMaxEffectFileSize)
        return fail("file larger than 1 MiB");
    if (text.find('\0') != std::string_view::npos)
        return fail("file holds a NUL byte");

    // Names seen so far, one set per kind, viewing the text itself. A file of up to 1 MiB holds
    // tens of thousands of names; looking each one up in the lists read so far would take
    // seconds, quadratic in the file's length.
    std::unordered_set<std::string_view> parameterNames, sourceNames, techniqueNames;
    EffectSource* openSource = nullptr;
    EffectTechnique* technique = nullptr;
    std::size_t pos = 0;
    bool sawHeader = false;
    while (pos < text.size()) {
        // A last line without a newline is still read, while a final newline adds no empty line
        // after it.
        std::size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? text.size() - pos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNo;

        const auto w = words(line);
        // Open source blocks come before every other rule, so blank lines and GLSL lines starting
        // with '#' are kept as text. Keeping each line also keeps the numbering given by #line
        // right. Blanks around "end" don't stop it from closing the block.
        if (openSource) {
            if (w.size() == 1 && w[0] == "end") {
                openSource = nullptr;
            } else {
                openSource->text.append(line);
                openSource->text.push_back('\n');
            }
            continue;
        }
        // Tested before blank lines and comments are skipped, so neither may precede the header.
        if (!sawHeader) {
            if (w.size() != 2 || w[0] != "gfx-effect")
                return fail("not an effect file (expected \"gfx-effect 1\")");
            if (w[1] != "1")
                return fail("unsupported effect format version " + std::string(w[1]));
            sawHeader = true;
            continue;
        }
        if (w.empty() || w[0][0] == '#')
            continue;

        if (w[0] == "parameter") {
            if (w.size() != 3)
                return fail("expected: parameter <type> <name>");
            ParameterType type;
            if (w[1] == "float4x4")
                type = ParameterType::kFloat4x4;
            else if (w[1] == "float4")
                type = ParameterType::kFloat4;
            else if (w[1] == "texture")
                type = ParameterType::kTexture;
            else
                return fail("unknown parameter type \"" + std::string(w[1]) + "\"");
            if (!isIdentifier(w[2]))
                return fail("bad parameter name");
            // insert reports false in second for a name already present. The prefix "gfx" is
            // reserved because stageText declares uniforms of its own with it, and a parameter
            // could clash with them.
            if (!parameterNames.insert(w[2]).second || w[2].starts_with("gfx"))
                return fail("parameter \"" + std::string(w[2]) + "\" declared twice or reserved");
            fx.parameters.push_back({std::string(w[2]), type});
        } else if (w[0] == "source") {
            if (w.size() != 2 || !isIdentifier(w[1]))
                return fail("expected: source <name>");
            if (!sourceNames.insert(w[1]).second)
                return fail("source \"" + std::string(w[1]) + "\" declared twice");
            fx.sources.push_back({std::string(w[1]), lineNo + 1, {}});
            // The pointer stays good until "end", because no other source can be added while the
            // block is open.
            openSource = &fx.sources.back();
        } else if (w[0] == "technique") {
            if (w.size() != 2 || !isIdentifier(w[1]))
                return fail("expected: technique <name>");
            if (!techniqueNames.insert(w[1]).second)
                return fail("technique \"" + std::string(w[1]) + "\" declared twice");
            fx.techniques.push_back({std::string(w[1]), {}});
            // Set anew after each push_back, which may move the earlier techniques.
            technique = &fx.techniques.back();
        } else if (w[0] == "pass") {
            if (!technique)
                return fail("pass outside a technique");
            unsigned index = 0;
            if (w.size() != 4 || !parseIndex(w[1], &index))
                return fail("expected: pass <index> <vertex source> <fragment source>");
            // Requiring the index to equal the number of passes so far rules out gaps, repeats and
            // reordering at once: after passes 0 and 1 only 2 is accepted.
            if (index != technique->passes.size())
                return fail("pass " + std::string(w[1]) + " out of order (expected " +
                            std::to_string(technique->passes.size()) + ")");
            // Since index equals the current count here, refusing 16 caps a technique at passes 0
            // to 15.
            if (index >= kMaxPasses)
                return fail("too many passes");
            technique->passes.push_back({std::string(w[2]), std::string(w[3])});
        } else {
            return fail("unknown directive \"" + std::string(w[0]) + "\"");
        }
    }
    if (!sawHeader)
        return fail("empty file (expected \"gfx-effect 1\")");
    if (openSource)
        return fail("source \"" + openSource->name + "\" has no \"end\"");
    if (fx.techniques.empty())
        return fail("no technique");
    // Every source name is known by now, so each pass can be checked against the set instead of
    // searching the list.
    for (const auto& t : fx.techniques) {
        if (t.passes.empty())
            return fail("technique \"" + t.name + "\" has no pass");
        for (const auto& p : t.passes)
            for (const auto* name : {&p.vertexSource, &p.fragmentSource})
                if (!sourceNames.contains(*name))
                    return fail("technique \"" + t.name + "\" names missing source \"" + *name +
                                "\"");
    }
    result.ok = true;
    return result;
}

// A null path is shown as "(null)" and fails in readFileBytes as an empty name does. Read errors
// carry the path but no line number, unlike those from parseEffect.
EffectReadResult readEffectFile(const char* path) {
    EffectReadResult result;
    const std::string shown = path ? path : "(null)";
    FileBytes file = readFileBytes(path, kMaxEffectFileSize);
    if (!file.ok) {
        result.error = "cannot read effect file \"" + shown + "\": " + file.error;
        return result;
    }
    // The view into file.bytes need only last for this call, because the parser copies what it
    // keeps into strings.
    return parseEffect(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
        shown);
}

// GLSL wants #version ahead of everything but comments and blanks, so it is written first. Every
// parameter is declared in every stage, whether or not the source uses it.
std::string stageText(const EffectDescription& effect, const EffectSource& source) {
    std::string out = "#version 330 core\n";
    for (const auto& p : effect.parameters) {
        const char* type = p.type == ParameterType::kFloat4x4 ? "mat4"
                           : p.type == ParameterType::kFloat4 ? "vec4"
                                                              : "sampler2D";
        out += "uniform ";
        out += type;
        out += ' ';
        out += p.name;
        out += ";\n";
    }
    out += "uniform int gfxPointSprite;\nuniform vec2 gfxViewportSize;\n";
    // In GLSL 330 the number names the line after the directive, so firstLine goes in unchanged.
    out += "#line " + std::to_string(source.firstLine) + "\n";
    out += source.text;
    return out;
}

}  // namespace gfx
