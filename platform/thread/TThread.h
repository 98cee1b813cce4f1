// A thread object in the manner of a class library's thread class: created
// suspended, resumed once, told to stop through a flag its body reads, and
// able to have a method run on the main thread while it waits.
#pragma once

#include <atomic>
#include <exception>
#include <thread>
#include <type_traits>
#include <utility>

// A callable that Synchronize runs on the main thread. It refers to the
// caller's callable and copies nothing, so a hand-over allocates nothing; the
// callable outlives the call since Synchronize blocks until it has run.
class TThreadMethod {
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TThreadMethod>)
        TThreadMethod(F&& Method) // NOLINT: implicit, as a method pointer converts
        : FObject(const_cast<void*>(static_cast<const void*>(&Method))),
          FCall([](void* Object) { (*static_cast<std::remove_reference_t<F>*>(Object))(); }) {}

    void operator()() const { FCall(FObject); }

private:
    void* FObject;
    void (*FCall)(void*);
};

class TThread {
public:
    // The body does not run before the first Resume.
    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Sets the stop flag and, when the body was started and has not ended,
    // waits for its end as WaitFor does. A derived class whose Execute uses
    // its own members must have waited before its own destructor ends.
    virtual ~TThread();

    // Starts the body; later calls do nothing.
    void Resume();
    // Sets the stop flag; the body reads it through Terminated.
    void Terminate();
    bool Terminated() const;
    // True once Execute has returned.
    bool Finished() const;
    // Waits until the body has ended (at once when it was never started). On
    // the main thread it runs the hand-overs the thread asks for meanwhile and
    // handles no other event.
    void WaitFor();
    // What Execute threw, if it threw.
    std::exception_ptr FatalException() const;

    // Runs Method on the main thread, from the Qt event loop, any nested
    // processEvents or a WaitFor, and blocks until it has returned; on the
    // main thread itself it runs it at once. What Method throws is thrown
    // here, on the calling thread.
    static void Synchronize(TThreadMethod Method);
    // Main thread: runs the methods that threads are waiting in Synchronize
    // for; true when it ran any.
    static bool CheckSynchronize();
    // True while a thread waits in Synchronize for a method not yet begun.
    static bool SynchronizePending();

protected:
    virtual void Execute() = 0;

private:
    void Run();

    std::thread FHandle;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::exception_ptr FFatalException;
};
