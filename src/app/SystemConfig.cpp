/*
 * Reads, writes and partly checks the player's settings file. Load parses the file and hands the
 * root to Read, which copies each known element's attributes into the fields. Read reports
 * out-of-range values at their element and clamps the volumes, the window texture and the scale;
 * an absent element leaves its fields as they were. ToXml builds the whole file text from the
 * fields, and Save writes that text atomically to the resolved path. RememberWindow keeps the
 * windowed rectangle apart from one that covers the desktop.
 */
#include "app/SystemConfig.h"

#include <algorithm>
#include <cstdio>

#include "core/AtomicFile.h"
#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "platform/ControlMessage.h"

namespace banneret {

namespace {

// Replaces the four characters that could end or break a double-quoted attribute value.
// Apostrophes pass through unchanged, because ToXml always quotes values with double quotes.
std::string EscapeAttribute(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

Result SystemConfig::Load(const std::string& path) {
    XmlNode root;
    // On failure Read is never reached, so every field keeps the value it had before the call.
    if (Result r = LoadDataFile(path, root, false); Failed(r))
        return r; // a missing file is no problem; a broken one has been reported with its reason
    Read(root);
    return S_OK;
}

std::string SystemConfig::ToXml() const {
    // Builds ` name="value"` with a leading space, so pieces can be appended straight after an
    // element name.
    auto attr = [](const char* name, const std::string& value) {
        return std::string(" ") + name + "=\"" + EscapeAttribute(value) + "\"";
    };
    auto number = [](double v) {
        char text[32];
        // "%g" keeps up to six significant digits and drops trailing zeros, e.g. 0.75 gives "0.75"
        // and 1.0 gives "1".
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    std::string display =
        attr("width", std::to_string(displaySize[0])) + attr("height", std::to_string(displaySize[1]));
    // Scale is 0 only when no display element was ever read, because Read raises any read scale to
    // at least 0.5. In that case the attribute is left out.
    if (scale > 0)
        display += attr("scale", number(scale));
    display += attr("adjust", number(adjust)) + attr("full", fullScreen ? "1" : "0");
    // The two flags become letters, e.g. both set gives "dv". Read looks for each letter anywhere
    // in the value, so their order does not matter.
    if (emulateReference || emulateSoftwareVertex)
        display +=
            attr("emulation", std::string(emulateReference ? "d" : "") + (emulateSoftwareVertex ? "v" : ""));
    std::string bgm = attr("vol", std::to_string(bgmVolume));
    if (!soundFont.empty())
        bgm += attr("soundfont", soundFont);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- The player's settings. Change them here, in the game's settings, or while playing with\n"
           "     banneret-ctl. -->\n"
           "<config>\n"
           "  <display" +
           display +
           "/>\n"
           "  <BGM" +
           bgm +
           "/>\n"
           "  <Sound" +
           attr("vol", std::to_string(soundVolume)) +
           "/>\n"
           "  <Window" +
           attr("texno", std::to_string(windowTexture)) +
           "/>\n"
           "  <System" +
           attr("nocache", noCache ? "1" : "0") + attr("managetex", manageTextures ? "1" : "0") +
           "/>\n"
           "</config>\n";
}

Result SystemConfig::Save(const std::string& path) const {
    // The file is written at the resolved path, but a failure is reported under the path as it was
    // given.
    const std::string target = ResolvePath(path);
    const Result r = WriteFileAtomically(target, ToXml());
    if (Failed(r))
        ReportProblem(path, 0, "the settings could not be saved"); // the writer named the reason
    return r;
}

void SystemConfig::Read(const XmlNode& root) {
    XmlNode e;
    if (Succeeded(root.SelectNode("display", e))) {
        // Width and height fill both the window rectangle's size and displaySize. Values outside
        // 320..16384 are reported below but still kept.
        windowRect[2] = e.GetAttrInt("width");
        windowRect[3] = e.GetAttrInt("height");
        displaySize[0] = windowRect[2];
        displaySize[1] = windowRect[3];
        fullScreen = e.GetAttrInt("full") != 0;
        // HasAttr limits the report to attributes that are actually present; a missing width or
        // height is not reported.
        for (const char* key : {"width", "height"})
            if (const int32_t v = e.GetAttrInt(key); e.HasAttr(key) && (v < 320 || v > 16384))
                ReportAt(e, std::string("\"") + key + "\" " + std::to_string(v) + " is outside 320..16384");
        scale = e.GetAttrFloat("scale");
        // Written as a negated comparison so that NaN is also replaced. Any scale below 0.5
        // becomes 0.5, which keeps Zoom at 2 or less.
        if (!(scale >= 0.5f))
            scale = 0.5f;
        adjust = e.GetAttrFloat("adjust");
        std::string emulation = e.GetAttrString("emulation");
        emulateSoftwareVertex = emulation.find('v') != std::string::npos;
        emulateReference = emulation.find('d') != std::string::npos;
    }
    // Volumes are hundredths of a decibel, -10000 (silent) to 0 (loudest); others are kept inside.
    auto readVolume = [](const XmlNode& element, const char* section) {
        // E.g. 500 is reported and 0 is used; -12000 is reported and -10000 is used; -2500 passes
        // unchanged.
        const int32_t v = element.GetAttrInt("vol");
        if (v < -10000 || v > 0)
            ReportAt(element, std::string(section) + " \"vol\" " + std::to_string(v) +
                                  " is outside -10000..0; " + (v > 0 ? "0" : "-10000") + " is used");
        return std::clamp(v, -10000, 0);
    };
    if (Succeeded(root.SelectNode("BGM", e))) {
        bgmVolume = readVolume(e, "BGM");
        soundFont = e.GetAttrString("soundfont");
    }
    if (Succeeded(root.SelectNode("Sound", e)))
        soundVolume = readVolume(e, "Sound");
    if (Succeeded(root.SelectNode("Window", e))) {
        const int32_t texno = e.GetAttrInt("texno");
        // E.g. -3 is reported and becomes 0; a value above kMaxSkinNumber becomes kMaxSkinNumber.
        if (texno < 0 || texno > kMaxSkinNumber)
            ReportAt(e, "Window \"texno\" " + std::to_string(texno) + " is outside 0.." +
                            std::to_string(kMaxSkinNumber) + "; " +
                            (texno < 0 ? "0" : std::to_string(kMaxSkinNumber)) + " is used");
        windowTexture = std::clamp(texno, 0, kMaxSkinNumber);
    }
    if (Succeeded(root.SelectNode("System", e))) {
        // Any non-zero number turns the flag on.
        noCache = e.GetAttrInt("nocache") != 0;
        manageTextures = e.GetAttrInt("managetex") != 0;
    }
}

void SystemConfig::RememberWindow(const int32_t window[4], const int32_t desktop[4]) {
    // When all four values match the desktop (a full-screen window), the stored windowed rectangle
    // stays as it was.
    if (window[0] == desktop[0] && window[1] == desktop[1] && window[2] == desktop[2] &&
        window[3] == desktop[3])
        return;
    for (int i = 0; i < 4; ++i)
        windowRect[i] = window[i];
}

} // namespace banneret
