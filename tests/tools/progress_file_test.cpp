// The objects of --progress-file: the running one and the last one of each way a run ends.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "simulate/progress_file.h"

namespace {

using Json = nlohmann::json;

// The figures agree with one another: 12,000 rounds in 10 s are 1,200 a second, and 500 of 2,000
// shoes are a quarter, so the other 1,500 take 30 s at 50 shoes a second.
ProgressTotals Quarter() {
  ProgressTotals t;
  t.rounds = 12000;
  t.shoes = 500;
  t.seconds = 10;
  t.rate = 1200;
  t.limited = true;
  t.maxShoes = 2000;
  t.share = 0.25;
  t.timeLeftKnown = true;
  t.timeLeft = 30;
  t.advantageKnown = true;
  t.advantage = -0.5;
  t.se = 0.5;
  return t;
}

TEST(ProgressFile, TheRunningObject) {
  EXPECT_EQ(Json::parse(RunningProgressJson(Quarter())),
            Json::parse(R"({"version": 1, "state": "running", "rounds": 12000, "shoes": 500, "maxShoes": 2000,
                            "rate": 1200.0, "eta": 30.0, "advantage": -0.5, "se": 0.5, "seconds": 10.0})"));
  // Nothing staked yet, no limit of shoes.
  ProgressTotals start;
  // An unknown figure is written as null and not left out: operator[] on a const Json needs the
  // key to be present.
  const Json j = Json::parse(RunningProgressJson(start));
  for (const char* key : {"maxShoes", "eta", "advantage", "se"}) EXPECT_TRUE(j[key].is_null()) << key;
  EXPECT_EQ(j["rounds"], 0);
}

TEST(ProgressFile, TheLastObjectSaysHowTheRunEnded) {
  // 1, 2 and 143 share one state, so the status field is what tells these failures apart.
  const std::pair<int, const char*> ends[] = {{0, "finished"}, {5, "stopped"}, {3, "postponed"},
                                              {4, "abandoned"}, {1, "failed"}, {2, "failed"}, {143, "failed"}};
  for (const auto& [status, state] : ends) {
    // Empty texts for the message and the files become null; the last argument, for the csv, is
    // empty in every case.
    const Json j = Json::parse(EndProgressJson(Quarter(), status, status == 1 ? "no such file" : "",
                                               status == 0 ? "/r/GAME.001" : "", status == 0 ? "/r/GAME.001.json" : "", ""));
    EXPECT_EQ(j["state"], state) << status;
    EXPECT_EQ(j["status"], status);
    EXPECT_EQ(j["rounds"], 12000);
    // Null even though Quarter has a known 30 s left, since the run is over.
    EXPECT_TRUE(j["eta"].is_null());
    EXPECT_TRUE(j["csv"].is_null());
    if (status == 0) {
      EXPECT_EQ(j["report"], "/r/GAME.001");
      EXPECT_EQ(j["json"], "/r/GAME.001.json");
    } else {
      EXPECT_TRUE(j["report"].is_null());
    }
    if (status == 1) EXPECT_EQ(j["message"], "no such file");
    else EXPECT_TRUE(j["message"].is_null());
  }
}

}  // namespace
