// What the host hands the page (the service address) and takes from it (its error reports).
#include <gtest/gtest.h>

#include "commands/page_console.hpp"
#include "commands/service_address.hpp"

namespace {

using namespace std::chrono_literals;
using dojova::commands::PageConsoleLimiter;

TEST(ServiceAddress, KeepsSchemeHostAndPortAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: refused
  };
  // Accepted addresses come back as scheme, host and port, with a lone trailing slash dropped.
  // Ports 0 and 70000 fall outside the accepted range while 65535 is its top; a path, query or
  // user name is refused rather than cut off.
  const Case cases[] = {
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"https://academy.example/", "https://academy.example"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://localhost:65535", "http://localhost:65535"},
      {"ftp://academy.example", nullptr},
      {"academy.example", nullptr},
      {"http://", nullptr},
      {"http://academy.example/api", nullptr},
      {"http://academy.example?x=1", nullptr},
      {"http://user@academy.example", nullptr},
      {"http://academy.example:", nullptr},
      {"http://academy.example:0", nullptr},
      {"http://academy.example:70000", nullptr},
      {"http://academy.example:80a", nullptr},
      {"http://[::1", nullptr},
      {"http://[::1]/x", nullptr},
      {"http://academy.example\"</script>", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = dojova::commands::parse_service_address(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
      EXPECT_EQ(parsed.value(), c.expected) << c.text;
    } else {
      // value() is read for the message only when the check fails, which is when parsing
      // succeeded.
      EXPECT_FALSE(parsed.ok()) << c.text << " was accepted as " << parsed.value();
    }
  }
}

TEST(PageConsole, OnlyReportsBecomeLinesAndTheyCannotForgeOtherLines) {
  using dojova::commands::page_console_line;
  // Text without the "console:" prefix gives no line, so ordinary page messages stay out of the
  // log.
  EXPECT_FALSE(page_console_line("{\"id\":1}"));
  EXPECT_FALSE(page_console_line("page: hello"));
  EXPECT_EQ(page_console_line("console:error: boom"), "error: boom");
  // The line break becomes " | " and the escape character "?", so one report stays one line and
  // cannot send terminal codes.
  EXPECT_EQ(page_console_line("console:error: a\nfake log line\x1b[31m"),
            "error: a | fake log line?[31m");
  const auto long_line = page_console_line("console:" + std::string(10000, 'x'));
  ASSERT_TRUE(long_line);
  // 2000 characters are kept and "..." adds 3.
  EXPECT_EQ(long_line->size(), 2003u);
  EXPECT_TRUE(long_line->ends_with("..."));
}

TEST(PageConsole, ALoopingPageIsCutOffWithOneNoticeUntilTheWindowPasses) {
  // Allows three lines per ten seconds: the fourth gets the notice, the fifth is dropped silently.
  PageConsoleLimiter limiter(3, 10s);
  // Times are passed in by hand, so the test never sleeps.
  const auto t0 = PageConsoleLimiter::Clock::time_point{} + 1h;
  using V = PageConsoleLimiter::Verdict;
  EXPECT_EQ(limiter.admit(t0), V::log);
  EXPECT_EQ(limiter.admit(t0 + 1s), V::log);
  EXPECT_EQ(limiter.admit(t0 + 2s), V::log);
  EXPECT_EQ(limiter.admit(t0 + 3s), V::log_drop_notice);
  EXPECT_EQ(limiter.admit(t0 + 4s), V::drop);
  // Exactly ten seconds after the first line already counts as a new window.
  EXPECT_EQ(limiter.admit(t0 + 10s), V::log);
}

}  // namespace
