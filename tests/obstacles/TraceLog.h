// A trace file for one test: opened on construction, read back as text, removed at the end.
#pragma once

#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace oob::test {

class TraceLog {
public:
    explicit TraceLog(const std::string& name) : _path(::testing::TempDir() + "/" + name + ".jsonl") {
        EXPECT_EQ(Trace::Open(_path), "");
    }
    ~TraceLog() {
        if (Trace::IsOpen()) Trace::Close();
        std::remove(_path.c_str());
    }
    // Closes the trace and returns what it holds.
    std::string Text() {
        EXPECT_EQ(Trace::Close(), "");
        std::ifstream in(_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static int Count(const std::string& text, const std::string& needle) {
        int n = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }

private:
    std::string _path;
};

}  // namespace oob::test
