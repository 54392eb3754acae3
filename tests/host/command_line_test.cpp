// The plumo-tv command line.
#include "host/app/command_line.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Passes argument lists, without the program name, to parse_command_line and checks the options or
// the error text that come back. An empty error means the arguments were accepted, so tests that
// expect success check it before they read the options. Optional values stay unset and flags stay
// false until an argument sets them. The help text is checked separately, by looking for each
// option's spelling in it.
TEST(CommandLine, NoArgumentsIsANormalFullScreenStart) {
  const auto parsed = parse_command_line({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.windowed);
  EXPECT_FALSE(parsed.options.kiosk);
  EXPECT_FALSE(parsed.options.data_dir);
  EXPECT_FALSE(parsed.options.start_url);
  EXPECT_TRUE(parsed.options.trusted_certificates.empty());
}

// Options with a value are given in both spellings, joined by '=' and as the next argument, and
// mixed in one list to show that taking the next argument does not upset what follows.
TEST(CommandLine, ReadsEveryDevelopmentOption) {
  const auto parsed =
      parse_command_line({"--dev-windowed", "--dev-trust-certificate=127.0.0.1=/tmp/a.pem", "--dev-trust-certificate",
                          "localhost=/tmp/b=c.pem", "--dev-data-dir=/tmp/d", "--dev-ice-loopback", "--dev-page-console",
                          "--dev-url", "http://127.0.0.1:5173/", "--dev-leave-address=https://a.example/x",
                          "--dev-leave-address", "https://b.example"});
  ASSERT_EQ(parsed.error, "");
  const auto& options = parsed.options;
  EXPECT_TRUE(options.windowed);
  EXPECT_TRUE(options.ice_loopback);
  EXPECT_TRUE(options.page_console);
  ASSERT_EQ(options.trusted_certificates.size(), 2u);
  EXPECT_EQ(options.trusted_certificates[0].host, "127.0.0.1");
  EXPECT_EQ(options.trusted_certificates[0].pem_file, "/tmp/a.pem");
  EXPECT_EQ(options.trusted_certificates[1].host, "localhost");
  // The value is split at its first '=' only: localhost=/tmp/b=c.pem gives the host localhost and
  // the file /tmp/b=c.pem, so a file name may itself contain '='.
  EXPECT_EQ(options.trusted_certificates[1].pem_file, "/tmp/b=c.pem");
  EXPECT_EQ(options.data_dir, "/tmp/d");
  EXPECT_EQ(options.start_url, "http://127.0.0.1:5173/");
  // A repeated option adds to the list instead of replacing the earlier value, and the order given
  // is kept.
  EXPECT_EQ(options.leave_addresses, (std::vector<std::string>{"https://a.example/x", "https://b.example"}));
}

TEST(CommandLine, ReadsTheKioskAndStatisticsOptions) {
  const auto parsed = parse_command_line({"--kiosk", "--dev-data-dir=/tmp/d", "--dev-page-console", "--stats"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.kiosk);
  EXPECT_TRUE(parsed.options.page_console);
  EXPECT_TRUE(parsed.options.stats);
  // Kiosk mode alone does not turn statistics on.
  EXPECT_FALSE(parse_command_line({"--kiosk"}).options.stats);
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_TRUE(parse_command_line({"--help"}).options.show_help);
  EXPECT_TRUE(parse_command_line({"--version"}).options.show_version);
  for (const char* option :
       {"--dev-windowed", "--dev-trust-certificate=HOST=PEMFILE", "--dev-data-dir=DIR", "--dev-ice-loopback",
        "--dev-page-console", "--dev-url=URL", "--dev-leave-address=URL", "--version", "--kiosk", "--stats"}) {
    EXPECT_NE(command_line_help().find(option), std::string::npos) << option;
  }
}

// In --dev-trust-certificate==/tmp/a.pem the first '=' ends the option name, which leaves
// '=/tmp/a.pem' with an empty host. The host and the file must both be non-empty. The kiosk and
// windowed conflict gives the same text in either order, and a flag given a value, as in
// --kiosk=yes, is reported whole as an unknown option.
TEST(CommandLine, RefusesBadArguments) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"index.html"}, "unknown option 'index.html'"},
      {{"--dev-data-dir"}, "option --dev-data-dir needs a value"},
      {{"--dev-trust-certificate=/tmp/a.pem"}, "option --dev-trust-certificate takes HOST=PEMFILE, got '/tmp/a.pem'"},
      {{"--dev-trust-certificate==/tmp/a.pem"}, "option --dev-trust-certificate takes HOST=PEMFILE, got '=/tmp/a.pem'"},
      {{"--dev-trust-certificate=host="}, "option --dev-trust-certificate takes HOST=PEMFILE, got 'host='"},
      {{"--kiosk", "--dev-windowed"}, "options --kiosk and --dev-windowed cannot be used together"},
      {{"--dev-windowed", "--kiosk"}, "options --kiosk and --dev-windowed cannot be used together"},
      {{"--kiosk=yes"}, "unknown option '--kiosk=yes'"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_command_line(c.arguments).error, c.error);
}

}  // namespace
}  // namespace plumo
