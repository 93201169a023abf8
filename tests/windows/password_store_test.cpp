/*
 * Takes passwords through Protect and back through Recover, and gives Recover what a settings file
 * may hold. The store has to tell its own blobs from plain bytes, because Recover opens the former
 * and returns the latter as they are. A blob that does not open gives an empty password, not its
 * raw bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PublicFunc.h"
#include "platform/backends.h"

namespace qelv {
namespace {

TEST(DpapiPasswordStore, RoundTripsEveryByte) {
    auto store = CreatePasswordStore();
    // The password with a null byte is built with its length, 3, as a bare literal would end after
    // the "a".
    for (const std::string& password : {std::string("secret"), std::string("p a%s&s=\xC3\xDC"),
                                        std::string("a\0b", 3), std::string(300, 'x')}) {
        const std::string blob = store->Protect(password);
        EXPECT_TRUE(store->IsProtected(blob));
        EXPECT_EQ(blob.find(password), std::string::npos);
        EXPECT_EQ(store->Recover(blob), password);
    }
}

TEST(DpapiPasswordStore, StoredValuesReadByTheRules) {
    auto store = CreatePasswordStore();
    const std::string blob = store->Protect("secret");
    std::string damaged = blob;
    // The start of the blob stays, so it still counts as one and fails on opening.
    damaged.resize(damaged.size() - 20);
    struct Row {
        const char* name;
        std::string stored;  // as the settings file holds it: Base64
        std::string password;
    };
    const Row rows[] = {
        {"OurBlob", Base64Encode(blob), "secret"},
        {"PlainBase64IsThePassword", Base64Encode("hunter2"), "hunter2"},
        {"BlobThatDoesNotOpen", Base64Encode(damaged), ""},
        {"Empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(store->Recover(Base64Decode(row.stored)), row.password);
    }
}

TEST(DpapiPasswordStore, PlainBytesAreNotTakenForABlob) {
    auto store = CreatePasswordStore();
    EXPECT_FALSE(store->IsProtected("secret"));
    EXPECT_FALSE(store->IsProtected(""));
    // The header alone, with nothing protected behind it.
    EXPECT_FALSE(store->IsProtected(store->Protect("x").substr(0, 20)));
}

}  // namespace
}  // namespace qelv
