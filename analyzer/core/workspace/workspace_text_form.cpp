// The older text form of the workspace file, read only:
//
//   [TRZ]
//   [1.21]
//   (any line)
//   [[[SendData]]]          any number of "["
//   (any line)
//   [[[GROUP]]]             a group directly below the root
//   Name=Requests
//   [[[[DATA]]]]            depth 4: a message in the group read last
//   Name=Status
//   0x0000=41 42 43         pairs of hexadecimal digits, one separator each
//   0x0003=0D 0A
//                           an empty line ends the data lines
//   [[[DATA]]]              depth 3: a message directly below the root
//
// Items keep the order of the file; names are Windows-1252.
#include "analyzer/workspace/workspace_file.h"

#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/section_text_file.h"
#include "analyzer/plugins/decoder_progress.h"
#include "platform/text/cp1252.h"
#include "workspace_reading.h"
#include "workspace_texts.h"

#include <cstring>

namespace analyzer {

namespace {

constexpr int kStrOutOfMemory = 127;
// Keys of data lines are at most this long, "0x" and the offset.
constexpr std::size_t kMaxDataKey = 19;

// The byte that two characters of a data value name, read as a hexadecimal
// number: blanks before it are skipped and it ends at the first character
// that is no digit ("4 " is 0x04). Two characters that hold no digit give
// no byte.
bool PairByte(char first, char second, std::uint8_t& byte)
{
    const char pair[2] = {first, second};
    std::size_t i = 0;
    while (i < 2 && (pair[i] == ' ' || pair[i] == '\t'))
        ++i;
    int value = -1;
    for (; i < 2 && HexDigitValue(pair[i]) >= 0; ++i)
        value = (value < 0 ? 0 : value * 16) + HexDigitValue(pair[i]);
    if (value < 0)
        return false;
    byte = static_cast<std::uint8_t>(value);
    return true;
}

class TextFormReader {
public:
    TextFormReader(CSectionTextFile& file, SendTreeItem& root, const StoreOptions& options,
                   trz::plugins::Progress& progress)
        : file_(file), root_(root), current_(&root), options_(options), progress_(progress)
    {
    }

    // Empty when every section was read; else why not.
    std::string Read()
    {
        // A section line that ended a message's data lines is read next.
        bool pending = false;
        while (true) {
            if (!pending && !NextSection())
                return {};
            pending = false;
            const int depth = file_.GetSectionDepth();
            if (depth < 3)
                return "The file is damaged: the section \"" + file_.GetSectionName() + "\" stands where items belong.";
            const std::string name = file_.GetSectionName();
            if (name == "GROUP") {
                ReadGroup();
            } else if (name == "DATA") {
                std::string why;
                if (!ReadMessage(depth, pending, why))
                    return why;
            }
            if (!progress_.Step(Position()))
                return workspace_texts::Cancelled();
        }
    }

private:
    std::uint32_t Position() const
    {
        return workspace_reading::Clamped(file_.GetPosition());
    }

    bool NextSection()
    {
        while (file_.ReadLine())
            if (file_.IsSection())
                return true;
        return false;
    }

    std::string NameOfNextLine()
    {
        std::string value;
        if (file_.ReadLine() && file_.GetKey(keyBuffer_, sizeof keyBuffer_))
            file_.GetValue(value);
        return platform::text::Cp1252ToUtf8(value);
    }

    void ReadGroup()
    {
        const std::string name = NameOfNextLine();
        if (name.empty())
            return;
        current_ = &AppendItem(root_, SendTreeKind::Group, name, options_);
    }

    bool IsDataLine()
    {
        if (file_.IsEndOfFile() || file_.IsEmptyLine() || !file_.GetKey(keyBuffer_, kMaxDataKey + 1))
            return false;
        return std::strncmp(keyBuffer_, "0x", 2) == 0;
    }

    bool ReadMessage(int depth, bool& pending, std::string& why)
    {
        if (depth == 3)
            current_ = &root_;
        else if (depth != 4)
            return true;
        SendTreeItem& message = AppendItem(*current_, SendTreeKind::Message, NameOfNextLine(), options_);
        file_.ReadLine();
        while (IsDataLine()) {
            std::string value;
            file_.GetValue(value);
            bytes_.clear();
            for (std::size_t i = 0; i + 1 < value.size(); i += 3) {
                std::uint8_t byte = 0;
                if (PairByte(value[i], value[i + 1], byte))
                    bytes_.push_back(byte);
            }
            if (!message.object->Append(bytes_.data(), bytes_.size())) {
                why = LoadResString(kStrOutOfMemory);
                return false;
            }
            if (!file_.ReadLine() || file_.IsEmptyLine())
                break;
            if (!progress_.Step(Position())) {
                why = workspace_texts::Cancelled();
                return false;
            }
        }
        pending = !file_.IsEndOfFile() && file_.IsSection();
        return true;
    }

    CSectionTextFile& file_;
    SendTreeItem& root_;
    SendTreeItem* current_;
    const StoreOptions& options_;
    trz::plugins::Progress& progress_;
    char keyBuffer_[CSectionTextFile::kMaxLine + 1] = {};
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

WorkspaceLoad ReadTextWorkspace(const std::string& path, const StoreOptions& options,
                                trz::plugins::Progress& progress)
{
    CSectionTextFile file;
    const platform::Status opened = file.Open(path, true);
    if (!opened.ok())
        return {nullptr, workspace_texts::CouldNotRead(path, workspace_texts::SystemText(opened))};
    auto root = workspace_reading::NewRoot(path);
    std::string why;
    {
        const workspace_reading::ProgressRun run(progress, file.GetLength());
        for (int i = 0; i < 3; ++i)
            file.ReadLine();
        file.ReadLine();
        const std::string section = file.GetSectionName();
        file.ReadLine();
        why = section == "SendData" ? TextFormReader(file, *root, options, progress).Read()
                                    : "The file holds no send data.";
    }
    if (!why.empty())
        return {nullptr, workspace_texts::CouldNotRead(path, why)};
    return {std::move(root), {}};
}

}  // namespace analyzer
