// One running instance per data directory: the id that the session bus keeps
// unique follows the data directory, and is always a valid application id.
#include "host/app/instance_identity.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace plumo {
namespace {

TEST(InstanceIdentity, StartsOnOneDataDirectoryShareAnIdAndOthersDoNot) {
  const std::string own = instance_application_id("tv.plumo.PlumoTV", std::nullopt);
  const std::string a = instance_application_id("tv.plumo.PlumoTV", "/tmp/a/web-data");
  const std::string a_again = instance_application_id("tv.plumo.PlumoTV", "/tmp/a/web-data");
  const std::string b = instance_application_id("tv.plumo.PlumoTV", "/tmp/b/web-data");
  EXPECT_EQ(own, "tv.plumo.PlumoTV");
  EXPECT_EQ(a, a_again);
  EXPECT_NE(a, b);
  EXPECT_NE(a, own);
  for (const std::string& id : {own, a, b, instance_application_id("tv.plumo.PlumoTV", "")}) {
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }
}

}  // namespace
}  // namespace plumo
