// A test fixture: the toy started on its own display, with a window manager (openbox) or without
// one, as the test's parameter says; the toy's logs are printed when the test fails.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace e2e {

class SessionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Session::Options options;
        options.window_manager = GetParam();
        session = std::make_unique<Session>(options);
        session->start();
    }
    void TearDown() override {
        if (HasFailure() && session) std::cerr << session->logs();
        session.reset();
    }
    std::unique_ptr<Session> session;
};

// Names the parameter's two cases in the test names.
inline std::string window_manager_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "openbox" : "no_window_manager";
}

}  // namespace e2e
