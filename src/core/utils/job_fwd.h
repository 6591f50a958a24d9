#pragma once

namespace zv {

// For headers that only declare Jobs: the full type (core/utils/job.h) brings QCoro with it.
template <class T = void> class Job;
class Newest;

} // namespace zv
