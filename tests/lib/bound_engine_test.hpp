#pragma once
// The binding layer bound straight to the stand-in engine, without loading
// the library; checked on the way out: no interface misuse, and every engine
// value and name created has been released.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_host.hpp"
#include "engine/interface_functions.hpp"
#include "godot/engine.hpp"

namespace tessmark {

class BoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bodies_before_ = host::live_bodies();
    names_before_ = host::live_names();
    std::string missing;
    ASSERT_TRUE(godot::bind_engine(&host::get_proc_address, engine.library_token(), missing))
        << missing;
  }
  // Call after freeing the test's objects and unregistering its classes.
  void TearDown() override {
    EXPECT_EQ(engine.faults, std::vector<std::string>{});
    EXPECT_EQ(host::live_bodies(), bodies_before_);
    EXPECT_EQ(host::live_names(), names_before_);
  }

  host::EngineHost engine;

 private:
  long bodies_before_ = 0, names_before_ = 0;
};

}  // namespace tessmark
