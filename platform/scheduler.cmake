# "Later on the main run loop": the scheduler interface and its timer-based
# implementation.
target_sources(platform PRIVATE QtScheduler.cpp)
