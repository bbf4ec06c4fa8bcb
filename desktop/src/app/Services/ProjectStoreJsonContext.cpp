#include "app/Services/ProjectStoreJsonContext.h"

#include "common/Settings/StoreText.h"
#include "core/json/JsonText.h"

namespace wrenhold::desktop {

std::optional<ProjectFileList> ProjectStoreJsonContext::Read(std::string_view text) {
    const boost::json::value root = core::ParseJson(text, {});
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) core::ThrowJsonValueError(text, {}, "The list of projects must be a JSON object.");
    ProjectFileList list;
    const boost::json::value* projects = root.get_object().if_contains("projects");
    if (projects == nullptr || projects->is_null()) return list;
    if (!projects->is_array()) {
        core::ThrowJsonValueError(text, {std::string("projects")}, "The projects must be a JSON array of texts.");
    }
    core::TextList& paths = list.Projects.emplace();
    std::size_t index = 0;
    for (const boost::json::value& element : projects->get_array()) {
        if (element.is_null()) {
            paths.emplace_back();
        } else if (element.is_string()) {
            paths.emplace_back(std::string(element.get_string()));
        } else {
            core::ThrowJsonValueError(text, {std::string("projects"), index}, "A project's path must be a text.");
        }
        ++index;
    }
    return list;
}

std::string ProjectStoreJsonContext::Write(const ProjectFileList& list) {
    std::string out = "{\r\n  \"projects\": ";
    if (!list.Projects) {
        out += "null";
    } else if (list.Projects->empty()) {
        out += "[]";
    } else {
        out += "[";
        const char* separator = "\r\n    ";
        for (const std::optional<std::string>& path : *list.Projects) {
            out += separator;
            separator = ",\r\n    ";
            if (path) AppendJsonString(out, *path);
            else out += "null";
        }
        out += "\r\n  ]";
    }
    out += "\r\n}";
    return out;
}

}  // namespace wrenhold::desktop
