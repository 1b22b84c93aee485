// An object tree read from a template file ({"object": {...}}): a level or a reusable piece, fully
// checked when loaded. Fields of type std::shared_ptr<Template> hold one; Content::Instantiate builds copies.
#pragma once

#include <memory>
#include <string>

namespace oob {

namespace content_detail {
struct FilePlan;
}

class Template {
public:
    Template(std::string path, std::unique_ptr<content_detail::FilePlan> plan);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& Path() const { return _path; }  // relative to the content root
    int ObjectCount() const;                           // objects of one copy, nested templates included

    // The checked tree, for the loader's builder.
    const content_detail::FilePlan& Plan() const { return *_plan; }

private:
    std::string _path;
    std::unique_ptr<content_detail::FilePlan> _plan;
};

}  // namespace oob
