/*
 * Checks the CRC-32, Hash128, GUID, MurmurHash and SpookyHash functions against fixed expected
 * values and against the rules of their text forms. The CRC, Hash128 and GUID tests stand alone
 * and build their small inputs in place. The Murmur and Spooky tests share a table of message
 * lengths with expected results, and a fixture supplies the same message at an aligned and at an
 * odd address. A separate check folds 256 hashes into one number for each Murmur variant.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Hashing/GUID.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"

namespace hash_tests
{
TEST(CRC32, CheckValueOfDigitText)
{
    const char* text = "123456789";
    // The three steps go in this order: Init gives the starting state, Update folds in bytes and
    // Finish turns the state into the result. ComputeCRC32 must give the same value in one call.
    uint32_t crc = CRC32Finish(CRC32Update(CRC32Init(), text, 9));
    EXPECT_EQ(0xCBF43926u, crc);
    EXPECT_EQ(0xCBF43926u, ComputeCRC32(text, 9));
    EXPECT_EQ(0u, ComputeCRC32(text, 0));
}

TEST(CRC32, UpdatesInPiecesMatchOneUpdate)
{
    const char* text = "The quick brown fox jumps over the lazy dog";
    const size_t n = strlen(text);
    uint32_t crc = CRC32Init();
    // The state passes from one Update to the next unfinished, and Finish runs once after the last
    // piece. The 43 characters are split here into 10 and 33.
    crc = CRC32Update(crc, text, 10);
    crc = CRC32Update(crc, text + 10, n - 10);
    EXPECT_EQ(0x414FA339u, CRC32Finish(crc));
    EXPECT_EQ(0x414FA339u, ComputeCRC32(text, n));
}

// Sixteen different bytes, 0 to 15, so a misplaced byte changes the result.
static Hash128 SequenceHash()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return BytesToHash128(bytes, 16);
}

TEST(Hash128, TextIsBytesInOrderHighNibbleFirst)
{
    EXPECT_EQ("000102030405060708090a0b0c0d0e0f", std::string(Hash128ToString(SequenceHash()).c_str()));
    uint8_t high[16];
    // The two digits differ, so a swapped nibble order would print "ba" instead of "ab".
    memset(high, 0xAB, sizeof(high));
    EXPECT_EQ("abababababababababababababababab", std::string(Hash128ToString(BytesToHash128(high, 16)).c_str()));
}

TEST(Hash128, BytesToHashCopiesAtMostSixteenBytes)
{
    uint8_t bytes[20];
    // The sum wraps after 0xFF: byte 15 is 0xFF, and bytes 16 to 19 become 0x00 to 0x03.
    for (int i = 0; i < 20; ++i)
        bytes[i] = static_cast<uint8_t>(0xF0 + i);
    // Three bytes are copied and the other thirteen must be zero, not left unset.
    Hash128 shortHash = BytesToHash128(bytes, 3);
    EXPECT_EQ(0xF0, shortHash.hashData.u8[0]);
    EXPECT_EQ(0xF2, shortHash.hashData.u8[2]);
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(0, shortHash.hashData.u8[i]) << i;
    // The length is cut to 16, so the last byte kept is 0xFF from index 15 and the four after it
    // are dropped.
    Hash128 longHash = BytesToHash128(bytes, 20);
    EXPECT_EQ(0xFF, longHash.hashData.u8[15]);
}

TEST(Hash128, ClearZeroesEveryByte)
{
    Hash128 h = SequenceHash();
    // Byte 0 of this hash is zero, yet the hash is valid; clearing all the bytes is what makes it
    // invalid.
    EXPECT_TRUE(h.IsValid());
    h.Clear();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(Hash128(), h);
}

TEST(Hash128, StringToHashReadsHalfTheLengthUpToSixteenBytes)
{
    // 40 characters: only the first 32 are read.
    Hash128 full = StringToHash128("000102030405060708090A0B0C0D0E0Fffeeddcc");
    // 40 characters would make 20 bytes, which is capped at 16. The capital digits must read the
    // same as small ones.
    EXPECT_EQ(SequenceHash(), full);

    // 7 characters: three bytes, the odd character and the rest ignored.
    Hash128 part = StringToHash128("a1B2c3d");
    // 7 / 2 rounds down to 3, giving the pairs a1, B2 and c3. The final d has no partner.
    EXPECT_EQ(0xA1, part.hashData.u8[0]);
    EXPECT_EQ(0xB2, part.hashData.u8[1]);
    EXPECT_EQ(0xC3, part.hashData.u8[2]);
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(0, part.hashData.u8[i]) << i;

    // Non-hex characters count as 0.
    Hash128 odd = StringToHash128("zz1g");
    // A bad character does not stop the reading: "zz" gives 0x00, and "1g" keeps its good high
    // digit and gives 0x10.
    EXPECT_EQ(0x00, odd.hashData.u8[0]);
    EXPECT_EQ(0x10, odd.hashData.u8[1]);
}

TEST(Hash128, RoundTripsThroughText)
{
    Hash128 h = SequenceHash();
    // 0xFE has two different nibbles, so a writer and a reader that disagree on their order would
    // turn it into 0xEF.
    h.hashData.u8[7] = 0xFE;
    EXPECT_EQ(h, StringToHash128(Hash128ToString(h)));
}

// The opposite nibble order to Hash128: byte 0x0A prints as "a0" here and as "0a" there. Text from
// one type must not be parsed as the other.
TEST(GUID, TextWritesEachByteLowNibbleFirst)
{
    GUID guid;
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // memcpy fills the GUID in memory order, whatever the element type of data is.
    memcpy(guid.data, bytes, 16);
    EXPECT_EQ("00102030405060708090a0b0c0d0e0f0", std::string(GUIDToString(guid).c_str()));
    bytes[0] = 0xA1;
    memcpy(guid.data, bytes, 16);
    EXPECT_EQ("1a", std::string(GUIDToString(guid).c_str()).substr(0, 2));
}

TEST(GUID, CreatedGUIDsAreRandomVersionFour)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid = CreateGUID();
        ASSERT_TRUE(guid.IsValid());
        uint8_t bytes[16];
        memcpy(bytes, guid.data, 16);
        // The high nibble of byte 6 holds the version, 4. The low nibble is random and is masked
        // off.
        EXPECT_EQ(0x40, bytes[6] & 0xF0);
        // The top two bits of byte 8 must be 10, so the byte lies between 0x80 and 0xBF. For
        // example, 0x9C & 0xC0 is 0x80.
        EXPECT_EQ(0x80, bytes[8] & 0xC0);
        // The set drops duplicates, so a final size of 64 means that all the texts differ.
        seen.insert(GUIDToString(guid).c_str());
    }
    EXPECT_EQ(64u, seen.size());
}

// SMHasher's verification: hash keys {}, {0}, {0,1} ... {0..254} with seed
// 256 - length, then hash the concatenated results with seed 0; the first
// four bytes of that, little-endian, are the published check value.
template<typename HashWriter>
static uint32_t VerificationValue(int hashBytes, HashWriter hash)
{
    uint8_t key[256] = {};
    // Has room for 256 results of up to 16 bytes. Results are packed hashBytes apart, so 4-byte
    // hashes fill only the first 1024 bytes.
    uint8_t hashes[16 * 256] = {};
    uint8_t final[16] = {};
    for (int i = 0; i < 256; ++i)
    {
        // Byte i is written before the call but lies just past the i bytes hashed now, so it first
        // counts in the next round. With i = 3 the key is {0, 1, 2} and the seed is 253.
        key[i] = static_cast<uint8_t>(i);
        hash(key, i, static_cast<uint32_t>(256 - i), &hashes[i * hashBytes]);
    }
    hash(hashes, hashBytes * 256, 0u, final);
    // Only four bytes are used, even for a hash that is wider.
    return static_cast<uint32_t>(final[0]) | (static_cast<uint32_t>(final[1]) << 8) |
           (static_cast<uint32_t>(final[2]) << 16) | (static_cast<uint32_t>(final[3]) << 24);
}

TEST(MurmurHash, PublishedVerificationValues)
{
    uint32_t v2a = VerificationValue(4, [](const void* k, int n, uint32_t seed, void* out) {
        // The callback copies its result with memcpy because out points into a byte array and need
        // not be aligned for the integer type.
        uint32_t h = MurmurHash2A(k, static_cast<size_t>(n), seed);
        memcpy(out, &h, 4);
    });
    EXPECT_EQ(0x7FBD4396u, v2a);
    uint32_t v64a = VerificationValue(8, [](const void* k, int n, uint32_t seed, void* out) {
        uint64_t h = MurmurHash64A(k, static_cast<size_t>(n), seed);
        memcpy(out, &h, 8);
    });
    EXPECT_EQ(0x1F0D3804u, v64a);
}

// Message of each length: bytes i + 128. Expected values come from the
// algorithms' reference sources, computed outside this project.
struct HashVector
{
    // Message length in bytes. It must not exceed 1024, the size of the message that the fixture
    // builds.
    int length;
    uint32_t murmur2ASeed0;
    uint32_t murmur2ASeed9747b28c;
    uint64_t murmur64ASeed0;
    // The seed has bits set in both halves, so cutting it to 32 bits would change the result.
    uint64_t murmur64ASeedDeadbeef0000f00d;
    // The two output words, in the order in which the function returns them.
    uint64_t spookySeed0[2];
    uint64_t spookySeedPair[2]; // seeds 0x0123456789abcdef, 0xfedcba9876543210
};

// Many lengths sit on or beside a block edge, such as 7, 8, 9 or 31, 32, 33, where the handling of
// leftover bytes changes. 191, 192 and 193 straddle the length at which SpookyHash switches from
// its short to its long method, and 288 is three of its 96-byte blocks.
static const HashVector kHashVectors[] = {
    {0, 0x00000000u, 0xE37C4F59u, 0x0000000000000000ull, 0x7D51A20BE55BB3ADull, {0x232706FC6BF50919ull, 0x8B72EE65B4E851C7ull}, {0x9650BC819F542799ull, 0xF0D126948B81E07Full}},
    {1, 0x9C3F87F9u, 0x6E6D59A3u, 0xB9DE922EE03A4547ull, 0x0CE74E377810E766ull, {0xA3BF77D970DE1D26ull, 0x7585C07813503B1Bull}, {0xB45A80576A12350Bull, 0x08FFE1DDF4E93D1Bull}},
    {3, 0x52D362A0u, 0x8C0063DDu, 0x73DCB2DD05FE1658ull, 0x8276BAB5D5252067ull, {0x9451E1C935BC5FBFull, 0xFD23534BCC295620ull}, {0xB1D7C1788441624Dull, 0xD7AEFAFE3D2664D2ull}},
    {4, 0x976B922Du, 0x49D2C587u, 0xDB899D76E1B10182ull, 0xAD0F175A4BC077BDull, {0x4DAE92AF8223B279ull, 0x53535D4244BA2F65ull}, {0x950132D80447A96Aull, 0xEBDDA4CEDEBCD297ull}},
    {7, 0xFB0D9439u, 0xFB5988CEu, 0x3A2544BDAFB0518Eull, 0xE8B6FA1B05A0EC03ull, {0x1DB2EF15F9F1A233ull, 0x5CA241E95B7495E1ull}, {0x5A27A897E75614D1ull, 0xD782295605EACA32ull}},
    {8, 0xE825CCB3u, 0xFF87305Eu, 0x22420F2EC615C644ull, 0xAD5579FBB544C1C3ull, {0x65314472EE193982ull, 0xEF2A350432174B2Aull}, {0x4BDE9C95812D61D3ull, 0x2A3AE358E60999F1ull}},
    {9, 0xD8506534u, 0xF18D9AF1u, 0xBF2BF1FD64FF39FDull, 0x724DD540F3CC2490ull, {0x4A11D26E54F86F29ull, 0xBF6B4C3130B11D4Cull}, {0xED8FA5641C6EFDFEull, 0x303614C51A93C97Aull}},
    {12, 0x1AE99E10u, 0xC7700108u, 0xB06F997B4F87A4C8ull, 0xBB47566DB1784EC0ull, {0xA8F791B35F23D1DAull, 0xA13DE5A092AD7B9Eull}, {0x19961ABEE7D78E80ull, 0x7D50B521CEED4142ull}},
    {13, 0x06167FFCu, 0xE937462Bu, 0x166726C27D5AFC7Full, 0x353DA912F5C8A547ull, {0x8BBB937F1ED9F474ull, 0xF9A0358AB732D5EAull}, {0x167DB72AB6EF3FC0ull, 0x664AB1B0FE635117ull}},
    {15, 0xBAD844FDu, 0xD9034151u, 0xD4338742C40FE438ull, 0xAAF3DF0A489935BBull, {0x68E09C3383EC01F9ull, 0x03FC84B7E6BEB112ull}, {0x21CD5DCC81B6ECC8ull, 0xAEF4984FA0C205DAull}},
    {16, 0x811E1348u, 0x661B0181u, 0x659ACDED9B80E1FFull, 0xE12845B0B0CA8C85ull, {0x8D4789B8F274736Cull, 0x571FC8B06E34F05Dull}, {0x493FA3BF667514EAull, 0x476DE1359B21B7BDull}},
    {17, 0x55E1F34Eu, 0xF184461Eu, 0x149D6C45639B8E67ull, 0x2AB8B1755CAF7A8Full, {0x2F996EAB7E9AC0DFull, 0x042A69A8D40A7EA8ull}, {0xBF8FA18EEF1AE3ADull, 0x46E995D3B61E99BEull}},
    {31, 0x01A9B19Cu, 0xA3CA1102u, 0x19BD24E8C8DEE2AEull, 0xCC5AD4DBCE28A537ull, {0xF99C41B7027BCA7Cull, 0xB7F22776B43A1E77ull}, {0x0C387BA4037418D6ull, 0x1064F9A7D13B448Aull}},
    {32, 0x031C9BF7u, 0xB21BEFE4u, 0x3FAC1C12D0FE320Dull, 0xE51C49ABDFC11C4Eull, {0x8382F14FE5CFC8B6ull, 0x97BEE62A5B8D415Eull}, {0xA4E3317139986223ull, 0x382FCD7743162CFFull}},
    {33, 0x2CBCF3AEu, 0x32046BBFu, 0xAF3C9A61302AD004ull, 0x8787C1007B25E1EBull, {0x423CA0E2CE01D9D7ull, 0x5791311EFE0E909Dull}, {0x4D1304B2BB9B8515ull, 0x08124EF3A3925056ull}},
    {47, 0x67793AB4u, 0xE77AF77Du, 0xD1CE55704C566822ull, 0x22FBB85E45EF07E5ull, {0x9429E36775728D0Aull, 0x49408DC96FE4D72Full}, {0xC0BD46239D38B527ull, 0x401858AEE28A718Aull}},
    {63, 0x43FAEBA8u, 0x51D01D56u, 0xDC8E9B157C58BF01ull, 0xDEC674CA4D5E3476ull, {0x80B5F47809C1AFB4ull, 0xEF2B6C7857AEE941ull}, {0x2AEFA3DC0A57FFE4ull, 0x92656239821D4AA0ull}},
    {95, 0x1DD2C147u, 0xB6D24D7Fu, 0xFBCCBAF6F8875EAEull, 0xF9D60EABCF184F55ull, {0x792B56723ABAE1CBull, 0xB490B0D4269E5FD1ull}, {0xC74BFA17C83E0B8Eull, 0x446BA5F9404DB489ull}},
    {96, 0x4CF27C5Eu, 0x00F3E4ADu, 0x62D3602AD64A0C90ull, 0xF9F7D45F0719D933ull, {0x37D30C651499B81Aull, 0x045532F32C53D362ull}, {0xBE42EF3503C388FBull, 0x3D80EEC18328812Eull}},
    {191, 0x095DCAE0u, 0x04917E57u, 0xDED23B2C853EF097ull, 0xCD96F8D901BF92C7ull, {0x57067B56E13D9E19ull, 0x2F4AF0DC8BE304D6ull}, {0x00048F3F2814B6BCull, 0x714BBB0E1A7162DCull}},
    {192, 0x69CB4997u, 0xE65FC119u, 0x1C9634639928E934ull, 0x0A455B500877DB64ull, {0x246ED6EE77E012BDull, 0xD3AEED226839E477ull}, {0x1D58C9181E4D0353ull, 0xF9BE7682EC7143C3ull}},
    {193, 0xA2FFF168u, 0x27BDD4CEu, 0x8FEDEC0E18683478ull, 0xD97271BBA685A1E6ull, {0x2CC90C582D05114Cull, 0x8D535D63E790B65Cull}, {0x47074611F337EBA5ull, 0x9860594E96999119ull}},
    {200, 0x67C0E800u, 0x06172531u, 0x4951928D2AC95F8Aull, 0xFAB5DABF1EC1A535ull, {0x60A579A81F6F7162ull, 0xC48E23A52DAF0313ull}, {0x2963091D331E2F8Full, 0x3B1371C6B6FFB6E0ull}},
    {287, 0x1745A8D6u, 0x50D2A01Eu, 0x720F648AC9CA9070ull, 0xFF183FFAA8E50E0Eull, {0xAE8B1714C22C642Dull, 0x40C6AADCAA589C12ull}, {0x2634F29F42912AC4ull, 0xA88D5B7B335E3EB6ull}},
    {288, 0x4B2B7282u, 0x9210151Cu, 0xA4729D58605B8A1Full, 0xB8809A8F41F47B03ull, {0x4371099947880140ull, 0x34556B92BC6745A9ull}, {0x2021E1B9C220E493ull, 0xEEBCA5E8EB845679ull}},
    {300, 0x9AF28112u, 0x466DB375u, 0x6E2B8042A81EC9F5ull, 0x4080D3C802E7F3C5ull, {0x5442EC1537E2B1DAull, 0x6DF5CA2601F64E63ull}, {0xD15499D426D39739ull, 0xA67A2ACC9484EFE9ull}},
    {1000, 0x0C914B99u, 0xA849AF20u, 0x730E5DE542F2F9F9ull, 0xBE4112F7560437F9ull, {0xA7B4843F78852C1Bull, 0x6644DF49ECECBD74ull}, {0x10990EB72DDCCCD5ull, 0x104892099291CA13ull}},
};

// Holds one 1024-byte message twice, so that a test can show that a hash depends on the bytes and
// not on their address.
class HashVectors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 1024; ++i)
        {
            // The cast wraps: i = 127 gives 255 and i = 128 gives 0, so the pattern repeats every
            // 256 bytes. The short messages consist only of bytes with the top bit set, which
            // would expose a signed widening.
            m_Aligned[i] = static_cast<uint8_t>(i + 128);
            m_UnalignedStorage[i + 1] = static_cast<uint8_t>(i + 128);
        }
    }
    const uint8_t* Aligned() const { return m_Aligned; }
    // The same message starting at an odd address.
    const uint8_t* Unaligned() const { return m_UnalignedStorage + 1; }

    alignas(16) uint8_t m_Aligned[1024];
    // One byte longer than the message. As the array starts on a 16-byte boundary, index 1 is
    // always an odd address; index 0 is not part of the message.
    alignas(16) uint8_t m_UnalignedStorage[1025];
};

TEST_F(HashVectors, MurmurHash2AMatchesReference)
{
    for (const HashVector& v : kHashVectors)
    {
        const uint8_t* aligned = Aligned();
        // The length is printed on failure, as it identifies the table row.
        EXPECT_EQ(v.murmur2ASeed0, MurmurHash2A(aligned, v.length, 0)) << v.length;
        EXPECT_EQ(v.murmur2ASeed9747b28c, MurmurHash2A(aligned, v.length, 0x9747b28c)) << v.length;
        // The expected value is the same as for the aligned copy.
        EXPECT_EQ(v.murmur2ASeed9747b28c, MurmurHash2A(Unaligned(), v.length, 0x9747b28c)) << v.length;
    }
}

TEST_F(HashVectors, MurmurHash64AMatchesReference)
{
    for (const HashVector& v : kHashVectors)
    {
        const uint8_t* aligned = Aligned();
        EXPECT_EQ(v.murmur64ASeed0, MurmurHash64A(aligned, v.length, 0)) << v.length;
        EXPECT_EQ(v.murmur64ASeedDeadbeef0000f00d, MurmurHash64A(aligned, v.length, 0xDEADBEEF0000F00Dull)) << v.length;
        // The odd address matters here because the algorithm works on eight bytes at a time.
        EXPECT_EQ(v.murmur64ASeedDeadbeef0000f00d, MurmurHash64A(Unaligned(), v.length, 0xDEADBEEF0000F00Dull)) << v.length;
    }
}

TEST_F(HashVectors, SpookyHash128MatchesReferenceOnShortAndLongPaths)
{
    for (const HashVector& v : kHashVectors)
    {
        // Both words are inputs and outputs: they carry the seeds in and the hash out. They must
        // be set again for each row, or the last result would seed the next hash.
        uint64_t h1 = 0, h2 = 0;
        ComputeSpookyHash128(Aligned(), v.length, &h1, &h2);
        EXPECT_EQ(v.spookySeed0[0], h1) << v.length;
        EXPECT_EQ(v.spookySeed0[1], h2) << v.length;

        // Two different seeds, so mixing up their order would change the result.
        uint64_t g1 = 0x0123456789abcdefull, g2 = 0xfedcba9876543210ull;
        ComputeSpookyHash128(Unaligned(), v.length, &g1, &g2);
        EXPECT_EQ(v.spookySeedPair[0], g1) << v.length;
        EXPECT_EQ(v.spookySeedPair[1], g2) << v.length;
    }
}

// The algorithm author's own check list: the low 32 bits of the first word,
// seed 0, for messages of bytes i + 128 of lengths 0 to 7.
TEST(SpookyHash, PublishedThirtyTwoBitResults)
{
    // These agree with the shared table where the lengths overlap: for length 3 its first word
    // ends in 35BC5FBF, the fourth entry here.
    static const uint32_t kExpected[8] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf,
                                          0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233};
    uint8_t buffer[8];
    for (int i = 0; i < 8; ++i)
        buffer[i] = static_cast<uint8_t>(i + 128);
    for (int length = 0; length < 8; ++length)
    {
        uint64_t h1 = 0, h2 = 0;
        ComputeSpookyHash128(buffer, length, &h1, &h2);
        // The cast keeps the low 32 bits of the first word; the second word is not compared.
        EXPECT_EQ(kExpected[length], static_cast<uint32_t>(h1)) << length;
    }
}
} // namespace hash_tests
