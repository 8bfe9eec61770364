#pragma once
// Rows of a list on the screen: a row template that is cloned once per row, the container the
// rows live in (in list order), and the row itself, which can be shown and hidden, scaled, and
// whose text widgets are found by name. A host may draw the rows however it likes (a scrolling
// view that makes items only for the rows in sight); the headless forms keep them in memory.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/widgets.h"

namespace footstation {

class ScreenRow {
public:
    virtual ~ScreenRow() = default;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetLocalScale(glm::vec3 scale) = 0;
    // The row's text widget of that name; null when the row has none.
    virtual Text* FindText(std::string_view name) = 0;
};

// The template rows are cloned from. It lives outside every container, so clearing a container
// never removes it.
class ScreenRowTemplate {
public:
    virtual ~ScreenRowTemplate() = default;
    // A new row like the template, hidden and without a parent until it is given one.
    virtual std::unique_ptr<ScreenRow> Clone() = 0;
};

class ScreenRowContainer {
public:
    virtual ~ScreenRowContainer() = default;
    // Makes `row` the last child; the container owns it from then on.
    virtual ScreenRow& AddChild(std::unique_ptr<ScreenRow> row) = 0;
    // Destroys every child present.
    virtual void DestroyChildren() = 0;
    virtual std::size_t ChildCount() const = 0;
};

class HeadlessScreenRow final : public ScreenRow {
public:
    explicit HeadlessScreenRow(const std::vector<std::string>& textNames) {
        for (const std::string& n : textNames) texts_.emplace(n, HeadlessText{});
    }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    void SetLocalScale(glm::vec3 scale) override { scale_ = scale; }
    glm::vec3 LocalScale() const { return scale_; }
    Text* FindText(std::string_view name) override {
        const auto it = texts_.find(std::string(name));
        return it == texts_.end() ? nullptr : &it->second;
    }

private:
    bool visible_ = false;
    glm::vec3 scale_{0.0f};  // a clone's scale is the container's business until it is set
    std::map<std::string, HeadlessText, std::less<>> texts_;
};

class HeadlessScreenRowTemplate final : public ScreenRowTemplate {
public:
    explicit HeadlessScreenRowTemplate(std::vector<std::string> textNames) : textNames_(std::move(textNames)) {}
    std::unique_ptr<ScreenRow> Clone() override {
        ++clones;
        return std::make_unique<HeadlessScreenRow>(textNames_);
    }
    int clones = 0;

private:
    std::vector<std::string> textNames_;
};

class HeadlessScreenRowContainer final : public ScreenRowContainer {
public:
    ScreenRow& AddChild(std::unique_ptr<ScreenRow> row) override {
        rows_.push_back(std::move(row));
        return *rows_.back();
    }
    void DestroyChildren() override { rows_.clear(); }
    std::size_t ChildCount() const override { return rows_.size(); }
    HeadlessScreenRow& Child(std::size_t i) { return static_cast<HeadlessScreenRow&>(*rows_.at(i)); }

private:
    std::vector<std::unique_ptr<ScreenRow>> rows_;
};

}  // namespace footstation
