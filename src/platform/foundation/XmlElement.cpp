/*
 * Implements an XML element as a name, an ordered list of attribute pairs and a content vector of
 * nodes, each holding either an owned child element or a text. Children live on the heap behind
 * unique_ptr, so a child's address stays the same when the content vector grows. Copying an
 * element copies its whole subtree, while moving it transfers ownership. Lookups scan linearly in
 * document order, and the string value flattens the texts of every descendant by recursion.
 */
#include "platform/foundation/XmlElement.h"

namespace platform {

XmlElement::XmlElement(std::string name) : name_(std::move(name)) {}

XmlElement::XmlElement(std::string name, std::string text) : name_(std::move(name)) {
    setStringValue(std::move(text));
}

XmlElement::~XmlElement() = default;
XmlElement::XmlElement(XmlElement&&) noexcept = default;
XmlElement& XmlElement::operator=(XmlElement&&) noexcept = default;

// Node holds a unique_ptr and cannot be copied, so each child element is copied by recursing into
// this constructor; the cost grows with the size of the whole subtree.
XmlElement::XmlElement(const XmlElement& other) : name_(other.name_), attributes_(other.attributes_) {
    content_.reserve(other.content_.size());
    for (const Node& node : other.content_) {
        Node copy;
        if (node.element) {
            copy.element = std::make_unique<XmlElement>(*node.element);
        } else {
            copy.text = node.text;
        }
        content_.push_back(std::move(copy));
    }
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        // Building the copy first leaves *this unchanged if copying throws; only then is it moved
        // in.
        XmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The linear scan makes adding n attributes this way cost time quadratic in n.
void XmlElement::addAttribute(std::string name, std::string value) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = std::move(value);
            return;
        }
    }
    attributes_.emplace_back(std::move(name), std::move(value));
}

// Nothing is checked here, so a repeated name leaves two entries, and lookups find only the first.
void XmlElement::appendAttribute(std::string name, std::string value) {
    attributes_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> XmlElement::attribute(std::string_view name) const {
    const std::optional<std::string_view> value = attributeView(name);
    return value ? std::optional<std::string>(std::in_place, *value) : std::nullopt;
}

std::optional<std::string_view> XmlElement::attributeView(std::string_view name) const {
    for (const auto& attribute : attributes_) {
        if (attribute.first == name) {
            return std::string_view(attribute.second);
        }
    }
    return std::nullopt;
}

XmlElement& XmlElement::addChild(XmlElement child) {
    Node node;
    // The reference returned points into the heap allocation, not into content_, so it survives
    // later pushes that reallocate the vector.
    node.element = std::make_unique<XmlElement>(std::move(child));
    content_.push_back(std::move(node));
    return *content_.back().element;
}

XmlElement& XmlElement::addChild(std::string name) {
    return addChild(XmlElement(std::move(name)));
}

void XmlElement::addText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // Consecutive texts merge: addText("a") then addText("b") leaves one node "ab". An empty text
    // returns early, so no empty text node is ever stored here.
    if (!content_.empty() && !content_.back().element) {
        content_.back().text.append(text);
        return;
    }
    Node node;
    node.text = std::string(text);
    content_.push_back(std::move(node));
}

void XmlElement::setStringValue(std::string text) {
    // An empty text leaves the content empty, so isEmpty() is true and hasText() false.
    content_.clear();
    if (!text.empty()) {
        Node node;
        node.text = std::move(text);
        content_.push_back(std::move(node));
    }
}

const XmlElement* XmlElement::firstChild(std::string_view name) const {
    for (const Node& node : content_) {
        if (node.element && node.element->name_ == name) {
            return node.element.get();
        }
    }
    return nullptr;
}

XmlElement* XmlElement::firstChild(std::string_view name) {
    return const_cast<XmlElement*>(static_cast<const XmlElement*>(this)->firstChild(name));
}

void XmlElement::clear() {
    // Swapping with empty vectors frees their capacity, which vector::clear() would keep.
    std::vector<std::pair<std::string, std::string>>().swap(attributes_);
    std::vector<Node>().swap(content_);
}

std::vector<const XmlElement*> XmlElement::children(std::string_view name) const {
    std::vector<const XmlElement*> result;
    for (const Node& node : content_) {
        if (node.element && node.element->name_ == name) {
            result.push_back(node.element.get());
        }
    }
    return result;
}

std::vector<XmlElement*> XmlElement::changeableChildren(std::string_view name) {
    std::vector<XmlElement*> result;
    for (Node& node : content_) {
        if (node.element && node.element->name_ == name) {
            result.push_back(node.element.get());
        }
    }
    return result;
}

std::vector<const XmlElement*> XmlElement::childElements() const {
    std::vector<const XmlElement*> result;
    for (const Node& node : content_) {
        if (node.element) {
            result.push_back(node.element.get());
        }
    }
    return result;
}

std::string XmlElement::stringValue() const {
    std::string out;
    appendStringValue(out);
    return out;
}

// <a>x<b>y</b>z</a> yields "xyz"; recursion depth equals nesting depth.
void XmlElement::appendStringValue(std::string& out) const {
    for (const Node& node : content_) {
        if (node.element) {
            node.element->appendStringValue(out);
        } else {
            out += node.text;
        }
    }
}

// Only direct content counts: text inside child elements does not.
bool XmlElement::hasText() const {
    for (const Node& node : content_) {
        if (!node.element) {
            return true;
        }
    }
    return false;
}

} // namespace platform
