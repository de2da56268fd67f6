#pragma once
// What the program under test shows, read through the widget probe preloaded into it
// (tests/support/WidgetProbe.cpp): start it with probeEnvironment().
#include "tests/support/XSession.h"

#include "platform/core/Files.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef WIDGET_PROBE
#error "WIDGET_PROBE must name the preloaded widget probe"
#endif

namespace vornakel::testing {

inline std::string fileText(const std::string& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// What the probe in the program last reported, of one kind.
inline std::multiset<std::string> shownTexts(const std::string& probeFile, const std::string& kind)
{
    std::multiset<std::string> texts;
    std::istringstream lines(fileText(probeFile));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kind + "\t", 0) == 0)
            texts.insert(line.substr(kind.size() + 1));
    return texts;
}

inline bool shows(const std::string& probeFile, const std::string& kind, const std::string& text)
{
    return shownTexts(probeFile, kind).count(text) > 0;
}

inline std::string allShown(const std::string& probeFile) { return fileText(probeFile); }

// The probe, after the address sanitizer's runtime when the program is built with it: that runtime
// must be the first library loaded.
inline std::string preloads(const XSession& session)
{
    const std::string libraries = session.run("ldd " + shellQuote(VORNAKEL_BINARY)).output;
    const auto name = libraries.find("libasan.so");
    if (name == std::string::npos)
        return WIDGET_PROBE;
    const auto path = libraries.find("=> ", name);
    const auto end = libraries.find(' ', path + 3);
    return libraries.substr(path + 3, end - path - 3) + " " + WIDGET_PROBE;
}

// The environment that has the program report what it shows into probeFile.
inline std::vector<std::string> probeEnvironment(const XSession& session, const std::string& probeFile)
{
    return {"LD_PRELOAD=" + preloads(session), "VORNAKEL_WIDGET_PROBE=" + probeFile};
}

} // namespace vornakel::testing
