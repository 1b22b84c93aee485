// An object tree read from a template file ({"object": {...}}): a level or a reusable piece, fully
// checked when loaded. Fields of type std::shared_ptr<Template> hold one; Content::Instantiate builds copies.
#pragma once

#include <memory>
#include <string>

namespace oob {

namespace content_detail {
struct FilePlan;
}

// Bounds on what one file may ask for, so a hostile chain or tree of templates is refused when it is
// checked instead of exhausting the stack or the memory when it is built: at most this many files
// open inside one another (templates in templates, or a data asset naming a template), and at most
// this many objects made by one build of a scene or template, nested templates included.
inline constexpr int kMaxTemplateDepth = 32;
inline constexpr int kMaxObjectsPerBuild = 100'000;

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
