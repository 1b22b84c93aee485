/*
 * Loads JSON material files and checks either the material that results or the exact place and
 * wording of the error. The fixture gives each test its own content root on disk; a test writes
 * its text there and passes the path to LoadMaterialFile. One overload is told the root and fills
 * in a pointer and a message, while the other takes just the file and returns one line of text,
 * and the table of bad values goes through both. The last test leaves the scratch root and reads
 * the game's own materials.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/Bitmap.h"
#include "platform/render/MaterialFile.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// A content root of its own: shaders/ points at the game's, materials/ and textures/ are scratch.
class MaterialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one process.
        root = fs::temp_directory_path() /
               ("oob_material_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(root / "materials");
        fs::create_directories(root / "textures");
        // Shader names are checked against this folder, so the link lets the tests use the game's
        // real shaders without copying them.
        fs::create_directory_symlink(fs::path(OOBLECK_SOURCE_CONTENT) / "shaders", root / "shaders");
        Bitmap pixel(1, 1);
        pixel.Set(0, 0, {0, 255, 0, 255});
        std::string error;
        ASSERT_TRUE(WritePng((root / "textures/green.png").string(), pixel, &error)) << error;
        // The name says PNG but the content is text, so a loader that looked only at the extension
        // or at whether the file exists would accept it.
        std::ofstream(root / "textures/not-an-image.png") << "hello";
    }
    void TearDown() override {
        std::error_code ignored;
        // Removes the link to the shaders, not the folder it points at. With the error code a
        // failed removal does not throw, so leftovers cannot fail a test.
        fs::remove_all(root, ignored);
    }

    fs::path Write(const std::string& text, const std::string& name = "m.json") {
        const fs::path file = root / "materials" / name;
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the path is returned. Calls that keep the default name overwrite the same
        // file.
        std::ofstream(file) << text;
        return file;
    }

    fs::path root;
};

TEST_F(MaterialFileTest, ReadsEverySectionWithTexturesAsFilesUnderTheRoot) {
    const fs::path file = Write(R"({"shader": "fluid", "transparent": true,
        "colors": {"_BaseColor": [0.9, 0.8, 0.5, 0.75], "_RimColor": [1, 1, 1]},
        "floats": {"_RimMin": 0.2, "_Smoothness": 1},
        "textures": {"_BaseMap": "textures/green.png"}})",
                                "pool.json");
    std::string error;
    auto material = LoadMaterialFile(file, error);
    ASSERT_TRUE(material) << error;
    // The name is the file's own without its extension: `pool.json` gives `pool`.
    EXPECT_EQ(material->Name(), "pool");
    EXPECT_EQ(material->Shader(), "fluid");
    EXPECT_TRUE(material->Transparent());
    // The fallback passed here is all zeros, so a colour that was not read cannot look like the
    // expected one.
    EXPECT_EQ(material->GetColor("_BaseColor", {}), glm::vec4(0.9f, 0.8f, 0.5f, 0.75f));
    EXPECT_EQ(material->GetColor("_RimColor", {}), glm::vec4(1, 1, 1, 1)) << "alpha defaults to 1";
    EXPECT_FLOAT_EQ(material->GetFloat("_RimMin"), 0.2f);
    EXPECT_FLOAT_EQ(material->GetFloat("_Smoothness"), 1.0f);
    ASSERT_EQ(material->TextureFiles().count("_BaseMap"), 1u);
    // Compares the files themselves, not the spelling of their paths, which may differ when the
    // temporary folder is reached through a link.
    EXPECT_TRUE(fs::equivalent(material->TextureFiles().at("_BaseMap"), root / "textures/green.png"));
}

TEST_F(MaterialFileTest, DefaultsToAnOpaqueLitMaterial) {
    std::string error;
    auto material = LoadMaterialFile(Write("{}"), error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->Shader(), "lit");
    EXPECT_FALSE(material->Transparent());
    EXPECT_TRUE(material->Colors().empty());
}

struct BadCase {
    const char* name;
    const char* json;
    // Where the error must be reported, as a JSON pointer. It is empty when the document as a
    // whole is wrong.
    const char* pointer;
    const char* message;  // a part of it
};

// Pointers name the innermost wrong value, such as element 1 of a colour. A slash inside a key is
// written `~1`, so `_a/b` becomes `_a~1b`. The values 1e39 and -4e38 fit a double but not a float,
// whose limit is about 3.4e38. Repeated keys need a check during parsing, since a parsed JSON
// object holds each key once.
const BadCase kBadCases[] = {
    {"colour component is a word", R"({"colors": {"_BaseColor": [1, "red", 0, 1]}})", "/colors/_BaseColor/1",
     "expected a number, got \"red\""},
    {"colour of five numbers", R"({"colors": {"_BaseColor": [1, 0, 0, 1, 1]}})", "/colors/_BaseColor",
     "3 or 4 numbers"},
    {"float given as text", R"({"floats": {"_RimMin": "low"}})", "/floats/_RimMin", "expected a number"},
    {"property without underscore", R"({"floats": {"RimMin": 0.2}})", "/floats/RimMin", "start with '_'"},
    {"section is not an object", R"({"colors": [1, 2]})", "/colors", "expected an object"},
    {"unknown shader", R"({"shader": "shiny"})", "/shader", "unknown shader \"shiny\" (known: fluid, lit"},
    {"shader name leaves the folder", R"({"shader": "../shaders/lit"})", "/shader", "unknown shader"},
    {"transparent as a string", R"({"transparent": "yes"})", "/transparent", "expected true or false"},
    {"unknown key", R"({"shader": "lit", "colour": {}})", "/colour", "unknown key \"colour\""},
    {"texture outside the root", R"({"textures": {"_BaseMap": "../../etc/passwd"}})", "/textures/_BaseMap",
     "leaves the content root"},
    {"texture missing", R"({"textures": {"_BaseMap": "textures/none.png"}})", "/textures/_BaseMap",
     "not a readable image"},
    {"texture not an image", R"({"textures": {"_BaseMap": "textures/not-an-image.png"}})",
     "/textures/_BaseMap", "not a readable image"},
    {"key with a slash is escaped", R"({"floats": {"_a/b": true}})", "/floats/_a~1b", "expected a number"},
    {"top level is an array", R"([1, 2])", "", "expected a JSON object"},
    {"key given twice", R"({"floats": {"_RimMin": 0.2, "_RimMin": 0.3}})", "/floats/_RimMin",
     "duplicate key \"_RimMin\""},
    {"section given twice", R"({"colors": {}, "shader": "lit", "colors": {}})", "/colors", "duplicate key"},
    {"float beyond a float", R"({"floats": {"_RimMin": 1e39}})", "/floats/_RimMin", "out of range"},
    {"colour beyond a float", R"({"colors": {"_BaseColor": [1, 1, -4e38]}})", "/colors/_BaseColor/2",
     "out of range"},
};

TEST_F(MaterialFileTest, RefusesBadValuesNamingTheFileAndThePointer) {
    for (const BadCase& bad : kBadCases) {
        SCOPED_TRACE(bad.name);
        const fs::path file = Write(bad.json);
        MaterialFileError detail;
        // This overload is given the root and reports the pointer and the message apart. The call
        // below must refuse the same file and join them with its path.
        EXPECT_FALSE(LoadMaterialFile(file, root, detail));
        EXPECT_EQ(detail.pointer, bad.pointer);
        EXPECT_NE(detail.message.find(bad.message), std::string::npos) << detail.message;

        std::string error;
        EXPECT_FALSE(LoadMaterialFile(file, error));
        // With a pointer the line begins `file: /floats/_RimMin: `; without one the pointer and
        // its colon are left out, not printed as an empty part.
        const std::string where = std::string(bad.pointer).empty()
                                      ? file.string() + ": "
                                      : file.string() + ": " + bad.pointer + ": ";
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
}

TEST_F(MaterialFileTest, SyntaxErrorsGiveLineAndColumn) {
    struct Case {
        const char* name;
        const char* json;
        const char* where;    // ":line:column: "
        const char* message;  // a part of it
    };
    // Columns count from 1 and point at the number's first character. In `  "_RimMin": 1e309` the
    // key fills columns 3 to 11, the colon is at 12 and the number starts at 14. For a negative
    // number it is the minus sign, at column 31.
    const Case cases[] = {
        {"trailing comma", "{\n  \"shader\": \"lit\",\n  \"floats\": {\"_RimMin\": 0.2,}\n}", ":3:", ""},
        // These once ended the process with an uncaught exception.
        {"number beyond a double", "{\"floats\": {\n  \"_RimMin\": 1e309}}", ":2:14: ", "1e309 is too large"},
        {"negative number beyond a double", "{\"colors\": {\"_BaseColor\": [1, -1e309, 0]}}",
         ":1:31: ", "-1e309 is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Write(c.json);
        std::string error;
        EXPECT_FALSE(LoadMaterialFile(file, error));
        EXPECT_EQ(error.rfind(file.string() + c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos)
            << "the library's prefix stays out: " << error;
    }
}

TEST_F(MaterialFileTest, FilesOver16MiBAreRefusedAsOtherContentIs) {
    const std::string head = R"({"shader": "lit"})";
    std::string error;
    // 16u << 20 is 16,777,216 bytes. Spaces after the closing brace are still valid JSON, so this
    // file has exactly the largest size allowed, and one more space below must be refused.
    EXPECT_TRUE(LoadMaterialFile(Write(head + std::string((16u << 20) - head.size(), ' ')), error)) << error;
    EXPECT_FALSE(LoadMaterialFile(Write(head + std::string((16u << 20) - head.size() + 1, ' ')), error));
    EXPECT_NE(error.find("larger than 16 MiB"), std::string::npos) << error;
}

TEST_F(MaterialFileTest, RefusesMissingAndDeeplyNestedFiles) {
    std::string error;
    EXPECT_FALSE(LoadMaterialFile(root / "materials/absent.json", error));
    EXPECT_NE(error.find("absent.json: no such file"), std::string::npos) << error;

    std::string deep;
    for (int i = 0; i < 50; ++i) deep += "{\"_a\": ";
    deep += "1";
    // The braces are balanced, so the text is valid JSON and the depth of 50 is what gets
    // reported.
    for (int i = 0; i < 50; ++i) deep += "}";
    EXPECT_FALSE(LoadMaterialFile(Write(deep), error));
    EXPECT_NE(error.find("nesting deeper than 8 levels"), std::string::npos) << error;
}

// The game's own materials must load, with the properties their shaders draw.
TEST(RenderMaterialContent, EveryMaterialOfTheGameLoads) {
    const fs::path folder = fs::path(OOBLECK_SOURCE_CONTENT) / "materials";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::string error;
        auto material = LoadMaterialFile(entry.path(), error);
        ASSERT_TRUE(material) << error;
        // A sky is drawn from two gradient colours and need not have a base colour.
        if (material->Shader() == "sky") {
            EXPECT_TRUE(material->FindColor("_TopColor"));
            EXPECT_TRUE(material->FindColor("_BottomColor"));
        } else {
            EXPECT_TRUE(material->FindColor("_BaseColor"));
        }
    }
    // The loop above accepts whatever it finds, even an empty folder, so the materials expected by
    // name are checked here.
    for (const char* name : {"sky", "ground", "oobleck", "water", "player", "finish", "glass"})
        EXPECT_TRUE(fs::exists(folder / (std::string(name) + ".json"))) << name;
    std::string error;
    auto oobleck = LoadMaterialFile(folder / "oobleck.json", error);
    ASSERT_TRUE(oobleck) << error;
    EXPECT_EQ(oobleck->Shader(), "fluid");
    EXPECT_TRUE(oobleck->FindColor("_RimColor"));
    EXPECT_TRUE(oobleck->FindFloat("_RimMin"));
    // The character glows through its own copy's emission colour.
    auto player = LoadMaterialFile(folder / "player.json", error);
    ASSERT_TRUE(player) << error;
    EXPECT_TRUE(player->FindColor("_EmissionColor"));
}

}  // namespace
}  // namespace oob
