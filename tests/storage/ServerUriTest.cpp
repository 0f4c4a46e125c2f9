// Server URIs: what libpq is handed, what is refused, and that no spelling of a password survives the
// masker, in the URI itself or in a message that repeats it.

#include <gtest/gtest.h>

#include "automation/AutomationError.h"
#include "automation/Text.h"
#include "storage/ServerUri.h"

namespace orva::components {
namespace {

using Keywords = std::vector<std::pair<std::string, std::string>>;

TEST(ServerUri, LibpqIsHandedTheDecodedPartsAsKeywords) {
    struct Case {
        const char* uri;
        Keywords keywords;
    };
    const Case cases[] = {
        {"postgresql://", {}},
        {"POSTGRESQL://orva:p%40ss@db.example:5433/%E8%B4%A6%E5%A5%97",
         {{"user", "orva"},
          {"password", "p@ss"},
          {"host", "db.example"},
          {"port", "5433"},
          {"dbname", "账套"}}},
        {"postgres://orva@%2Ftmp%2Fpg%20sock/acc?connect_timeout=2&ssl=true",
         {{"user", "orva"},
          {"host", "/tmp/pg sock"},
          {"dbname", "acc"},
          {"connect_timeout", "2"},
          {"sslmode", "require"}}},
        {"postgresql://a:1,[::1]:2,b/acc", {{"host", "a,::1,b"}, {"port", "1,2,"}, {"dbname", "acc"}}},
        {"postgresql://u:@h/账套?application_name=x%26y",
         {{"user", "u"}, {"password", ""}, {"host", "h"}, {"dbname", "账套"}, {"application_name", "x&y"}}},
        // A database name that looks like a connection string stays a name (libpq is not asked to expand it).
        {"postgresql://h/host%3Devil", {{"host", "h"}, {"dbname", "host=evil"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerUriProblem(c.uri), "") << c.uri;
        EXPECT_EQ(ParseServerUri(c.uri).keywords, c.keywords) << c.uri;
    }
}

TEST(ServerUri, NoSpellingOfAPasswordSurvivesTheMask) {
    struct Case {
        std::string uri;
        const char* masked;   // MaskPassword(uri)
        const char* problem;  // part of ServerUriProblem(uri), "" when the URI reads
    };
    // Every password below is (a spelling of) "s3cret", sometimes with a character inside.
    const Case cases[] = {
        {"postgresql://u:s3cret@h/db", "postgresql://u:***@h/db", ""},
        {"postgresql://h/db?pass%77ord=s3cret&x=1", "postgresql://h/db?pass%77ord=***&x=1", ""},
        {"postgresql://h/db?PASSWORD=s3cret", "postgresql://h/db?PASSWORD=***", "not a connection keyword"},
        {"postgresql://h/db?x=1&Pass%57ord=s3cret", "postgresql://h/db?x=1&Pass%57ord=***", "option 2"},
        {"postgresql://u:s3?cret@h/db", "postgresql://u:***@h/db", "an \"@\" after the host"},
        {"postgresql://u:s3/cret@h/db", "postgresql://u:***@h/db", "an \"@\" after the host"},
        {"postgresql://u:s3@cret@h/db", "postgresql://u:***@h/db", "holds \"@\""},
        {"postgresql://u:s3%cret@h/db", "postgresql://u:***@h/db", "percent-encoding in the password"},
        {"postgresql://u:s3%zzcret@h/db", "postgresql://u:***@h/db", "percent-encoding in the password"},
        {"postgresql://u:s3%00cret@h/db", "postgresql://u:***@h/db", "(%00) in the password"},
        {"postgresql://u:s3%63ret@h/db", "postgresql://u:***@h/db", ""},
        {"postgresql://u:s3#cret@h/db", "postgresql://u:***@h/db", "fragment"},
        {"postgresql://u:s3 cret@h/db", "postgresql://u:***@h/db", "the password holds a blank"},
        {" postgresql://u:s3cret@h/db", " postgresql://u:***@h/db", ""},
        {"\tPOSTGRESQL://u:s3cret@h/db", "\tPOSTGRESQL://u:***@h/db", ""},
        {"postgres://u:s3cret@[::1]:5432/db", "postgres://u:***@[::1]:5432/db", ""},
        {"postgresql://h/db?password=s3&cret", "postgresql://h/db?password=***", "option 2 has no \"=\""},
        {"postgresql://h:5432/db?password=s3@cret", "postgresql://h:***", "an \"@\" after the host"},
        {"postgresql://u:s3cret@h/db?password=s3cret", "postgresql://u:***@h/db?password=***", ""},
        {"postgresql://u:s3cret@h:x/db", "postgresql://u:***@h:x/db", "the port of the host"},
        {"postgresql://u@h:5432/db?passwordless=1", "postgresql://u@h:5432/db?passwordless=1", ""},
        // Not a server URI: key/value strings keep their own masking; a file path is left alone.
        {"host=db password='s3 cret' dbname=acc", "host=db password=*** dbname=acc", "not a server URI"},
        {"/srv/u:s3cret@h.db", "/srv/u:s3cret@h.db", "not a server URI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string masked = MaskPassword(c.uri);
        EXPECT_EQ(masked, c.masked);
        std::string problem = ServerUriProblem(c.uri);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
        if (std::string(c.masked).find("***") == std::string::npos) continue;
        EXPECT_EQ(problem.find("s3"), std::string::npos) << "the problem never quotes the URI";
        // A message that repeats the password as written, decoded or encoded, or the whole URI.
        const std::string message =
            "invalid percent-encoded token: \"s3%zzcret\"; password s3cret and s3%63ret "
            "and s3%3Fcret and s3?cret refused for " +
            c.uri;
        std::string scrubbed = MaskPassword(message, c.uri);
        // When the URI holds the first, the second must be gone: the written, decoded and encoded forms.
        const std::pair<const char*, const char*> forms[] = {
            {"s3cret", "s3cret"},       {"s3%63ret", "s3%63ret"}, {"s3%63ret", "s3cret"},
            {"s3%zzcret", "s3%zzcret"}, {"s3?cret", "s3?cret"},   {"s3?cret", "s3%3Fcret"}};
        for (const auto& [held, gone] : forms) {
            if (c.uri.find(held) != std::string::npos) {
                EXPECT_EQ(scrubbed.find(gone), std::string::npos) << scrubbed;
            }
        }
        EXPECT_EQ(scrubbed.find(c.uri), std::string::npos) << scrubbed;
    }
    try {
        ParseServerUri("postgresql://u:s3%zzcret@h/db");
        FAIL() << "read";
    } catch (const automation::AutomationError& error) {
        EXPECT_EQ(error.Number(), automation::errors::kInvalidCall);
        EXPECT_EQ(automation::ToUtf8(error.Description()),
                  "postgresql://u:***@h/db: an invalid percent-encoding in the password (\"%\" must be "
                  "followed by two hexadecimal digits)");
    }
}

}  // namespace
}  // namespace orva::components
