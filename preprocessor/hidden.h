// Sets of macro names that must not be expanded at a place of the input. A
// name is not expanded again inside its own expansion: the body text of an
// expansion hides the names hidden at its call and the macro's own name; the
// argument text inserted into it hides only the names hidden at the call and
// where the argument was read, so a call of the same macro written in an
// argument is still expanded. A call that begins in an argument and ends
// beyond it belongs to the body text around the argument, and its name is
// hidden as there.
//
// A set is a node of a persistent list: the name it adds and the set it
// extends, shared by reference count. Extending a set takes constant time and
// copies nothing, however many names it holds (the innermost text of a chain
// of 20,000 macros, each expanding to the next, hides 20,000 names).
#ifndef TQCPP_HIDDEN_H
#define TQCPP_HIDDEN_H

#include <cstddef>
#include <string>
#include <vector>

class hidden_names {
public:
    struct node;

    hidden_names() = default; // the empty set
    hidden_names(const hidden_names &other);
    hidden_names(hidden_names &&other) noexcept;
    hidden_names &operator=(const hidden_names &other);
    hidden_names &operator=(hidden_names &&other) noexcept;
    ~hidden_names();

    bool empty() const { return m_node == nullptr; }
    size_t size() const;
    // Walks the list or the few sets alive that add the name, whichever is
    // shorter: constant time where the name is hidden nowhere, and never more
    // than the number of names in the set.
    bool contains(const std::string &name) const;
    // The set with the name added; the set itself when it holds the name.
    hidden_names with(const std::string &name) const;
    // The names, sorted.
    std::vector<std::string> names() const;
    // Whether both are the same shared set (not only equal sets).
    bool same_as(const hidden_names &other) const { return m_node == other.m_node; }

    // The names hidden in both sets: a call hides what is hidden both at its
    // name and at its closing parenthesis. When one set extends the other
    // (the usual case) the smaller one is shared, found in logarithmic time.
    friend hidden_names common_names(const hidden_names &a, const hidden_names &b);
    // The names hidden in either set. When one set extends the other the
    // larger is shared; otherwise the names of b missing from a are added.
    friend hidden_names all_names(const hidden_names &a, const hidden_names &b);

private:
    explicit hidden_names(node *n); // takes a new reference to n
    node *m_node = nullptr;
};

hidden_names common_names(const hidden_names &a, const hidden_names &b);
hidden_names all_names(const hidden_names &a, const hidden_names &b);

#endif
