#pragma once
// Internal: Bullet's sequential impulse solver with a leaner inner loop.
//
// The solver's iterations (ten passes over every contact, friction and rolling
// friction row) are about a third of a headless game's time, and half of that went to
// calls: each row reached its arithmetic through a member function, a function pointer
// and a library trampoline, and paid a division in double for a residual. This solver
// runs the same passes in the same order with the same arithmetic, operation for
// operation (so the same bits come out: a replayed game stays the same game), inlined,
// with each row's residual scale (1 / its diagonal, in double, as Bullet works it out)
// computed once per solve instead of once per row and pass. Contacts are turned into rows
// as Bullet does it, except that manifolds without a point (most of a step's: pairs
// whose boxes overlap) are skipped, and spinning-friction rows with no spinning friction
// (their limits are zero: they never push) are not made.
//
// Only the case this world uses is taken over: contacts without joints, rows in their
// own order (no randomised order, no interleaving of contact and friction rows). Any
// other case goes to Bullet's own iteration.
#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace eng::detail {

class ContactSolver final : public btSequentialImpulseConstraintSolver {
public:
    ContactSolver();

    // Rows gone through by this solver's own passes (Bullet's fallback not counted), and
    // spinning-friction rows not made because they could never push.
    struct Passes {
        std::uint64_t contactRows = 0, frictionRows = 0, rollingRows = 0;
        std::uint64_t droppedRows = 0;
    };
    const Passes& passes() const { return passes_; }

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
    void convertContacts(btPersistentManifold** manifolds, int numManifolds,
                         const btContactSolverInfo& info) override;
    void convertPoints(btPersistentManifold& manifold, const btContactSolverInfo& info);
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override;

private:
    // One iteration's passes over the contact, friction and rolling rows.
    template <bool kUnit>
    btScalar runPasses();

    // 1 / m_jacDiagABInv of each row, in double, per pool (the residual Bullet's rows
    // report is the impulse change times it).
    std::vector<double> contactScale_, frictionScale_, rollingScale_;
    Passes passes_;
    // Every body of this solve has linear and angular factors of one.
    bool unitFactors_ = false;
};

}  // namespace eng::detail
