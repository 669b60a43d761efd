// The reuse pool of list cells (table and collection views): cells that left
// the screen wait here by reuse identifier until a data source asks for one;
// otherwise a builder registered for the identifier makes a new one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// Cell: has reuseIdentifier() and prepareForReuse().
template <class Cell>
class ReusePool {
  public:
    using Builder = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;

    // A null builder removes the registration.
    void registerBuilder(const std::string& identifier, Builder builder) {
        if (builder) {
            builders_[identifier] = std::move(builder);
        } else {
            builders_.erase(identifier);
        }
    }
    bool hasBuilder(const std::string& identifier) const { return builders_.count(identifier) > 0; }

    // A pooled cell, prepared for reuse; else a new one from the builder; else null.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto pool = cells_.find(identifier);
        if (pool != cells_.end() && !pool->second.empty()) {
            std::shared_ptr<Cell> cell = std::move(pool->second.back());
            pool->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto builder = builders_.find(identifier);
        return builder == builders_.end() ? nullptr : builder->second(identifier);
    }

    // Cells without an identifier are not kept.
    void enqueue(const std::shared_ptr<Cell>& cell) {
        if (!cell->reuseIdentifier().empty()) cells_[cell->reuseIdentifier()].push_back(cell);
    }

  private:
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> cells_;
    std::map<std::string, Builder> builders_;
};

}  // namespace kv
