#include "fault_run.h"

#include <cstdio>
#include <string>
#include <vector>

namespace faults {

namespace {

struct Row {
    std::string operation;
    FailurePoints points;
};

std::vector<Row>& rows()
{
    static std::vector<Row> table;
    return table;
}

void printRow(const std::string& operation, const FailurePoints& points)
{
    std::printf("%-76s %6zu %13zu %9zu\n", operation.c_str(), points.once, points.fromThenOn,
                points.absorbed);
}

void printHeader()
{
    std::printf("%-76s %6s %13s %9s\n", "failure points exercised per operation", "once",
                "from then on", "absorbed");
}

}  // namespace

void report(const std::string& operation, const FailurePoints& points)
{
    printHeader();
    printRow(operation, points);
    std::fflush(stdout);
    ::testing::Test::RecordProperty(operation + " (once)", std::to_string(points.once));
    ::testing::Test::RecordProperty(operation + " (from then on)",
                                    std::to_string(points.fromThenOn));
    rows().push_back({operation, points});
}

}  // namespace faults

// The whole table once more at the end, for runs of the entire program (as under valgrind).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (faults::rows().size() > 1) {
        std::printf("\n");
        faults::printHeader();
        for (const auto& row : faults::rows()) {
            faults::printRow(row.operation, row.points);
        }
    }
    return status;
}
