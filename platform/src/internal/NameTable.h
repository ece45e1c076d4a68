// Names of the live kernel objects of one kind in this process. The table
// holds no reference: an object forgets its name when its last reference
// goes, and a finder takes a reference only while the object still lives
// (KObject::TryAddRef).
#pragma once

#include <map>
#include <mutex>

namespace plat {

template <class Key, class T>
class NameTable {
public:
    std::mutex &Mutex() { return m_mutex; }

    // Under the mutex.
    T *Find(const Key &name)
    {
        auto it = m_objects.find(name);
        return it == m_objects.end() ? nullptr : it->second;
    }
    void Put(const Key &name, T *object) { m_objects[name] = object; }
    void Forget(const Key &name, T *object)
    {
        auto it = m_objects.find(name);
        if (it != m_objects.end() && it->second == object)
            m_objects.erase(it);
    }

private:
    std::mutex m_mutex;
    std::map<Key, T *> m_objects;
};

}  // namespace plat
