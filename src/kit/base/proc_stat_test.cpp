#include "kit/base/proc_stat.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;

TEST(ProcStat, OwnProcessFieldsAfterTheNameAndNothingForTheImpossible) {
    const auto fields = procStatFields(::getpid());
    ASSERT_TRUE(fields.has_value());
    ASSERT_GE(fields->size(), 13);
    EXPECT_EQ(fields->at(1).toLongLong(), ::getppid());
    EXPECT_FALSE(procStatFields(0).has_value());
    EXPECT_FALSE(procStatFields(-5).has_value());
    EXPECT_FALSE(procStatFields(std::int64_t(1) << 40).has_value());
}
