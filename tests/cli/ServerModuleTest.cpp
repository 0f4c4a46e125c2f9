// The PostgreSQL backend is a module loaded on demand: commands on SQLite accounts never map it or
// libpq, and a module that is missing, broken or of another version is an error that names it and
// the package to install, never a crash, and never shows the URI's password.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/AutomationError.h"
#include "cli/CliRunner.h"
#include "storage/ServerDatabase.h"
#include "support/TempDir.h"

namespace orva::cli {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
const std::string kSamples = ORVA_SOURCE_DIR "/data/samples/";

std::string Mappings() {
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

bool ServerClientMapped(const std::string& maps) {
    return maps.find("libpq.so") != std::string::npos || maps.find("libOrvaPostgres") != std::string::npos;
}

TEST(ServerModule, SqliteAccountsAndHeadlessCommandsNeverMapTheServerClient) {
    if (ServerClientMapped(Mappings()))
        GTEST_SKIP() << "an earlier test in this process opened a server account";
    orva::testing::TempDir dir;
    const fs::path folder = dir / "部署账套";
    fs::create_directory(folder);
    const std::string account = (folder / "账套.db").string();
    const std::string packet = (folder / "部署包.Dat").string();
    fs::copy_file(kSamples + "DeployFunction.Dat", packet);
    const std::vector<std::vector<std::string>> commands{
        {"init", "--catalog", account, "--demo"},
        {"show", packet},
        {"deploy", packet, "--catalog", account, "--language", "EN"},
        {"types", "--catalog", account, "--json"},
        {"catalog", "--catalog", account},
    };
    for (const auto& command : commands) {
        auto result = RunTool(command);
        ASSERT_EQ(result.status, 0) << command[0] << ": " << result.err;
    }
    std::string maps = Mappings();
    EXPECT_NE(maps.find("libOrvaClassDeploy"), std::string::npos) << "not this process's mappings";
    EXPECT_FALSE(ServerClientMapped(maps)) << maps;
}

class ModulePathOverride {
public:
    explicit ModulePathOverride(const fs::path& path) { components::OverridePostgresModulePath(path); }
    ~ModulePathOverride() { components::OverridePostgresModulePath({}); }
};

TEST(ServerModule, AMissingBrokenOrForeignModuleIsAnErrorNamingItAndNeverThePassword) {
    orva::testing::TempDir dir;
    const fs::path folder = dir / "模块目录";
    fs::create_directory(folder);
    std::ofstream(folder / "broken.so") << "not a shared object";
    const std::string uri = "postgresql://orva:s3cret@localhost:1/账套";
    struct Case {
        fs::path module;
        std::string says;
    };
    const Case cases[] = {
        {folder / "libOrvaPostgres.so",
         "is missing: install orva-class-deploy (or the package that ships it)"},
        {folder, "is missing: install"},
        {folder / "broken.so", "could not be loaded ("},
        // A real shared object without the entry point, as a module of an older contract would be.
        {ORVA_BINARY_DIR "/lib/libOrvaClassDeploy.so",
         "is of another version (it has no OrvaOpenPostgresDatabase1)"},
    };
    for (const Case& c : cases) {
        ModulePathOverride override(c.module);
        const std::string expected = "the PostgreSQL backend module " + c.module.string() + " " + c.says;
        try {
            components::OpenServerDatabase(uri, false);
            ADD_FAILURE() << c.module << " opened";
        } catch (const automation::AutomationError& error) {
            EXPECT_EQ(error.Number(), components::kDatabaseError);
            EXPECT_EQ(error.HelpContext(), 14);
            std::string description = automation::ToUtf8(error.Description());
            EXPECT_NE(description.find(expected), std::string::npos) << description;
            EXPECT_EQ(description.find("s3cret"), std::string::npos) << description;
        }
        auto result = RunTool({"types", "--catalog", uri});
        EXPECT_EQ(result.status, 1) << c.module;  // as for a server that cannot be reached
        EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("s3cret"), std::string::npos) << result.err;
    }
    // A URI that does not read is refused for what it is, before any module is looked for.
    ModulePathOverride override(folder / "libOrvaPostgres.so");
    auto result = RunTool({"types", "--catalog", "postgresql://orva:s3cret@host:notaport/db"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find("module"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace orva::cli
