// Records which data model and byte order the tests ran on, so that a test log tells which host
// the known-answer tables were checked on. A cross build names the host it was made for, and
// the test fails when the programs ran anywhere else.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::string dataModel()
{
    constexpr std::size_t intBits = sizeof(int) * CHAR_BIT;
    constexpr std::size_t longBits = sizeof(long) * CHAR_BIT;
    constexpr std::size_t pointerBits = sizeof(void*) * CHAR_BIT;
    if (intBits == 32 && longBits == 32 && pointerBits == 32) {
        return "ILP32";
    }
    if (intBits == 32 && longBits == 64 && pointerBits == 64) {
        return "LP64";
    }
    if (intBits == 32 && longBits == 32 && pointerBits == 64) {
        return "LLP64";
    }
    return "int " + std::to_string(intBits) + " bits, long " + std::to_string(longBits)
        + " bits, pointer " + std::to_string(pointerBits) + " bits";
}

std::string byteOrder()
{
    const std::uint32_t probe = 0x01020304;
    unsigned char image[sizeof probe];
    std::memcpy(image, &probe, sizeof probe);
    if (image[0] == 0x04 && image[3] == 0x01) {
        return "little-endian";
    }
    if (image[0] == 0x01 && image[3] == 0x04) {
        return "big-endian";
    }
    return "mixed-endian";
}

#ifdef SETTINGSWRAPPER_EXPECTED_DATA_MODEL
constexpr const char* expectedDataModel = SETTINGSWRAPPER_EXPECTED_DATA_MODEL;
constexpr const char* expectedByteOrder = SETTINGSWRAPPER_EXPECTED_BYTE_ORDER;
#else
constexpr const char* expectedDataModel = nullptr;
constexpr const char* expectedByteOrder = nullptr;
#endif

TEST(Host, RecordsItsDataModelAndByteOrder)
{
    std::cout << "data model: " << dataModel() << ", byte order: " << byteOrder() << std::endl;
    RecordProperty("data_model", dataModel());
    RecordProperty("byte_order", byteOrder());
    if (expectedDataModel != nullptr) {
        EXPECT_EQ(dataModel(), expectedDataModel);
        EXPECT_EQ(byteOrder(), expectedByteOrder);
    }
}

}  // namespace
