/*
 * Keeps heap objects in lists that delete them. A common base holds the item pointers and the
 * iterators handed out; one derived list is walked through iterators, the other is reached by
 * index or emptied from the end. Iterators look at the live item list instead of a copy, so they
 * die with it. Bad positions and empty lists are reported by exceptions.
 */
#pragma once
#include <QList>
#include <memory>
#include <stdexcept>
#include <string>

// The object library's containers. They own their items.

class EInvalidIteratorException : public std::runtime_error
{
public:
    EInvalidIteratorException() : std::runtime_error("TQBObjectListIterator: Invalid Iterator.") {}
};
class EEmptyVectorException : public std::runtime_error
{
public:
    EEmptyVectorException() : std::runtime_error("TQBObjectVector: Vector is empty.") {}
};
class EIndexOutOfRangeException : public std::runtime_error
{
public:
    EIndexOutOfRangeException() : std::runtime_error("TQBObjectVector: Index out of range.") {}
};

template <typename T> class TQBObjectListIterator
{
public:
    explicit TQBObjectListIterator(const QList<T*>* items) : m_items(items) {}
    // The size is read at each call, so items added during a walk are still visited.
    bool HasNext() const { return m_pos < m_items->size(); }
    T* Next()
    {
        // A call past the end throws and leaves the position where it was.
        if (m_pos >= m_items->size())
            throw EInvalidIteratorException();
        return m_items->at(m_pos++);
    }

private:
    const QList<T*>* m_items;
    qsizetype m_pos = 0;
};

// Owns a list of items and the iterators it hands out; Clear frees every item.
template <typename T> class TQBObject
{
public:
    TQBObject() = default;
    // A copy would hold the same pointers, and both lists would delete them.
    TQBObject(const TQBObject&) = delete;
    TQBObject& operator=(const TQBObject&) = delete;
    virtual ~TQBObject() { Clear(); }

    // Takes ownership: the item must come from new and be added once, because Clear deletes every
    // stored pointer.
    void Add(T* item) { m_items.append(item); }
    void Clear()
    {
        m_iterators.clear();
        qDeleteAll(m_items);
        m_items.clear();
    }
    qsizetype Count() const { return m_items.size(); }

protected:
    QList<T*> m_items;
    std::vector<std::unique_ptr<TQBObjectListIterator<T>>> m_iterators;
};

template <typename T> class TQBObjectList : public TQBObject<T>
{
public:
    // The iterator belongs to the list and lives until the list is cleared or freed.
    TQBObjectListIterator<T>* Iterator()
    {
        this->m_iterators.push_back(std::make_unique<TQBObjectListIterator<T>>(&this->m_items));
        return this->m_iterators.back().get();
    }
};

template <typename T> class TQBObjectVector : public TQBObject<T>
{
public:
    // Pop hands the item over to the caller.
    std::unique_ptr<T> Pop()
    {
        if (this->m_items.isEmpty())
            throw EEmptyVectorException();
        // takeLast removes the pointer from the list first, so Clear can't delete what the caller
        // now owns.
        return std::unique_ptr<T>(this->m_items.takeLast());
    }
    T* Get(qsizetype index) const
    {
        check(index);
        return this->m_items.at(index);
    }
    void RemoveAt(qsizetype index)
    {
        check(index);
        // Later items move down by one index; pointers obtained earlier for this item become
        // invalid.
        delete this->m_items.takeAt(index);
    }

private:
    void check(qsizetype index) const
    {
        if (index < 0 || index >= this->m_items.size())
            throw EIndexOutOfRangeException();
    }
};
