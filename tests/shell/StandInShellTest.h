#pragma once
// A fresh program talking to the stand-in service, on a virtual clock that starts at the real time so the
// service accepts the signed requests' time stamps.
#include <ctime>

#include "ShellTestSupport.h"
#include "SignInTestSupport.h"

namespace veltrin::testing {

class StandInShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string error;
    ASSERT_TRUE(standIn.start(&error)) << error;
  }
  // The stored account's token text, password and OAuth flag; "(none)" when it is not stored.
  std::string storedRow(const std::string& name) {
    DBHandlerUpdate handler;
    for (const auto& account : handler.loadAccounts()) {
      if (account->username().text() == name) {
        return account->token_info().text() + "|" + account->password().text() + "|" +
               std::to_string(account->oauthEnabled());
      }
    }
    return "(none)";
  }

  VirtualClock realTime{static_cast<double>(std::time(nullptr))};
  StandInService standIn;
  ServiceFixture& service = standIn.service;
};

}  // namespace veltrin::testing
