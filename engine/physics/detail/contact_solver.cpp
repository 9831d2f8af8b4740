#include "engine/physics/detail/contact_solver.hpp"

namespace eng::detail {
namespace {

// Bullet's own vector arithmetic, inlined. (Four lanes at a time, with the sums of each
// dot product taken in the same order, gives the same bits too, but runs slower: a row
// waits on the one before it, and the lanes' shuffles lengthen that wait.)
// kTurnOnly: a rolling or spinning row, whose linear direction Bullet sets to zero: its
// linear terms are nothing but zeros added in, and are left out.
template <bool kTurnOnly = false>
inline btScalar towardBody(const btVector3& normal, const btVector3& turn,
                           const btSolverBody& body) {
    if constexpr (kTurnOnly) return turn.dot(body.m_deltaAngularVelocity);
    return normal.dot(body.m_deltaLinearVelocity) + turn.dot(body.m_deltaAngularVelocity);
}

// kUnit: every body moves freely along and about every axis (linear and angular factors
// of one), so Bullet's multiplications by those factors change nothing and are left out.
template <bool kUnit, bool kTurnOnly = false>
inline void applyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                         btScalar impulse) {
    if constexpr (kUnit) {
        if (body.m_originalBody) {
            if constexpr (!kTurnOnly)
                body.m_deltaLinearVelocity += normal * body.internalGetInvMass() * impulse;
            body.m_deltaAngularVelocity += angular * impulse;
        }
    } else {
        body.internalApplyImpulse(normal * body.internalGetInvMass(), angular, impulse);
    }
}

bool allUnitFactors(const btAlignedObjectArray<btSolverBody>& bodies) {
    const btVector3 one(1, 1, 1);
    for (int i = 0; i < bodies.size(); ++i)
        if (bodies[i].m_originalBody &&
            (bodies[i].m_linearFactor != one || bodies[i].m_angularFactor != one))
            return false;
    return true;
}

// Which side of a row is the solver's fixed body (every static collider shares it): its
// velocity changes are zero and stay zero (Bullet applies nothing to it), so the terms
// for it add nothing and are left out.
enum class Fixed { None, A, B };

// One row, as Bullet's scalar row solver works it (same operations in the same order):
// the impulse change that brings the row's relative velocity to its target, clamped so
// the accumulated impulse stays within the row's limits, applied to both bodies.
template <bool kUpperLimit, Fixed kFixed, bool kUnit, bool kTurnOnly>
inline btScalar solveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    if constexpr (kFixed != Fixed::A) {
        const btScalar towardA =
            towardBody<kTurnOnly>(c.m_contactNormal1, c.m_relpos1CrossNormal, a);
        delta -= towardA * c.m_jacDiagABInv;
    }
    if constexpr (kFixed != Fixed::B) {
        const btScalar towardB =
            towardBody<kTurnOnly>(c.m_contactNormal2, c.m_relpos2CrossNormal, b);
        delta -= towardB * c.m_jacDiagABInv;
    }
    const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    if constexpr (kFixed != Fixed::A)
        applyImpulse<kUnit, kTurnOnly>(a, c.m_contactNormal1, c.m_angularComponentA, delta);
    if constexpr (kFixed != Fixed::B)
        applyImpulse<kUnit, kTurnOnly>(b, c.m_contactNormal2, c.m_angularComponentB, delta);
    return delta;
}

template <bool kUpperLimit, bool kUnit, bool kTurnOnly = false>
inline btScalar solveRow(btSolverBody* bodies, int fixedBody, const btSolverConstraint& c) {
    btSolverBody& a = bodies[c.m_solverBodyIdA];
    btSolverBody& b = bodies[c.m_solverBodyIdB];
    if (c.m_solverBodyIdB == fixedBody)
        return solveRow<kUpperLimit, Fixed::B, kUnit, kTurnOnly>(a, b, c);
    if (c.m_solverBodyIdA == fixedBody)
        return solveRow<kUpperLimit, Fixed::A, kUnit, kTurnOnly>(a, b, c);
    return solveRow<kUpperLimit, Fixed::None, kUnit, kTurnOnly>(a, b, c);
}

void fillScales(const btConstraintArray& rows, std::vector<double>& out) {
    out.resize(static_cast<size_t>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        out[static_cast<size_t>(i)] = 1. / static_cast<double>(rows[i].m_jacDiagABInv);
}

// The residual a row reports: its impulse change over its diagonal, rounded to float.
inline btScalar squaredResidual(btScalar delta, double scale) {
    const btScalar r = static_cast<btScalar>(scale * static_cast<double>(delta));
    return r * r;
}

}  // namespace

ContactSolver::ContactSolver() {
    contactScale_.reserve(128);
    frictionScale_.reserve(128);
    rollingScale_.reserve(384);
}

btScalar ContactSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer) {
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    unitFactors_ = allUnitFactors(m_tmpSolverBodyPool);
    fillScales(m_tmpSolverContactConstraintPool, contactScale_);
    fillScales(m_tmpSolverContactFrictionConstraintPool, frictionScale_);
    fillScales(m_tmpSolverContactRollingFrictionConstraintPool, rollingScale_);
    return result;
}

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds,
                                    const btContactSolverInfo& info) {
    // Bullet converts every manifold of the islands, most of them empty (pairs whose
    // boxes overlap but whose shapes are apart): each still looks up or makes a solver
    // body for both objects. An empty one adds no row, and a body it would add (a
    // kinematic one, or the shared static body) is only written back unchanged, so the
    // rows and their order, and with them the bodies, come out the same.
    const bool plainFriction =
        (info.m_solverMode &
         (SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
          SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION)) == 0;
    for (int i = 0; i < numManifolds; ++i) {
        if (manifolds[i]->getNumContacts() == 0) continue;
        if (plainFriction)
            convertPoints(*manifolds[i], info);
        else
            convertContact(manifolds[i], info);
    }
}

void ContactSolver::convertPoints(btPersistentManifold& manifold, const btContactSolverInfo& info) {
    // Bullet's convertContact for one friction direction chosen from the sliding velocity
    // (its default), step for step, except that a contact's spinning-friction row is only
    // made when the pair has spinning friction: without it the row's limits are zero, it
    // never pushes, and nothing reads it after the solve.
    auto* colObj0 = const_cast<btCollisionObject*>(manifold.getBody0());
    auto* colObj1 = const_cast<btCollisionObject*>(manifold.getBody1());
    const int idA = getOrInitSolverBody(*colObj0, info.m_timeStep);
    const int idB = getOrInitSolverBody(*colObj1, info.m_timeStep);
    btSolverBody* bodyA = &m_tmpSolverBodyPool[idA];
    btSolverBody* bodyB = &m_tmpSolverBodyPool[idB];
    // No response between two bodies that cannot move.
    if (bodyA->m_invMass.fuzzyZero() && bodyB->m_invMass.fuzzyZero()) return;

    for (int j = 0; j < manifold.getNumContacts(); ++j) {
        btManifoldPoint& cp = manifold.getContactPoint(j);
        if (cp.getDistance() > manifold.getContactProcessingThreshold()) continue;
        btScalar relaxation;
        const int frictionIndex = m_tmpSolverContactConstraintPool.size();
        btSolverConstraint& row = m_tmpSolverContactConstraintPool.expandNonInitializing();
        row.m_solverBodyIdA = idA;
        row.m_solverBodyIdB = idB;
        row.m_originalContactPoint = &cp;
        const btVector3 relPos1 =
            cp.getPositionWorldOnA() - colObj0->getWorldTransform().getOrigin();
        const btVector3 relPos2 =
            cp.getPositionWorldOnB() - colObj1->getWorldTransform().getOrigin();
        btVector3 vel1, vel2;
        bodyA->getVelocityInLocalPointNoDelta(relPos1, vel1);
        bodyB->getVelocityInLocalPointNoDelta(relPos2, vel2);
        const btVector3 vel = vel1 - vel2;
        const btScalar relVel = cp.m_normalWorldOnB.dot(vel);
        setupContactConstraint(row, idA, idB, cp, info, relaxation, relPos1, relPos2);
        row.m_frictionIndex = m_tmpSolverContactFrictionConstraintPool.size();

        if (cp.m_combinedRollingFriction > 0.f) {
            if (cp.m_combinedSpinningFriction > 0.f)
                addTorsionalFrictionConstraint(cp.m_normalWorldOnB, idA, idB, frictionIndex, cp,
                                               cp.m_combinedSpinningFriction, relPos1, relPos2,
                                               colObj0, colObj1, relaxation);
            else
                ++passes_.droppedRows;
            btVector3 axis0, axis1;
            btPlaneSpace1(cp.m_normalWorldOnB, axis0, axis1);
            axis0.normalize();
            axis1.normalize();
            applyAnisotropicFriction(colObj0, axis0,
                                     btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
            applyAnisotropicFriction(colObj1, axis0,
                                     btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
            applyAnisotropicFriction(colObj0, axis1,
                                     btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
            applyAnisotropicFriction(colObj1, axis1,
                                     btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
            if (axis0.length() > 0.001)
                addTorsionalFrictionConstraint(axis0, idA, idB, frictionIndex, cp,
                                               cp.m_combinedRollingFriction, relPos1, relPos2,
                                               colObj0, colObj1, relaxation);
            if (axis1.length() > 0.001)
                addTorsionalFrictionConstraint(axis1, idA, idB, frictionIndex, cp,
                                               cp.m_combinedRollingFriction, relPos1, relPos2,
                                               colObj0, colObj1, relaxation);
        }

        // One friction direction: along the sliding velocity, or any in the contact
        // plane when the point does not slide.
        cp.m_lateralFrictionDir1 = vel - cp.m_normalWorldOnB * relVel;
        const btScalar latRelVel = cp.m_lateralFrictionDir1.length2();
        if (latRelVel > SIMD_EPSILON) {
            cp.m_lateralFrictionDir1 *= 1.f / btSqrt(latRelVel);
        } else {
            btPlaneSpace1(cp.m_normalWorldOnB, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
        }
        applyAnisotropicFriction(colObj0, cp.m_lateralFrictionDir1,
                                 btCollisionObject::CF_ANISOTROPIC_FRICTION);
        applyAnisotropicFriction(colObj1, cp.m_lateralFrictionDir1,
                                 btCollisionObject::CF_ANISOTROPIC_FRICTION);
        addFrictionConstraint(cp.m_lateralFrictionDir1, idA, idB, frictionIndex, cp, relPos1,
                              relPos2, colObj0, colObj1, relaxation, info);
        setFrictionConstraintImpulse(row, idA, idB, cp, info);
    }
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies,
                                             int numBodies, btPersistentManifold** manifolds,
                                             int numManifolds, btTypedConstraint** constraints,
                                             int numConstraints, const btContactSolverInfo& info,
                                             btIDebugDraw* debugDrawer) {
    const int contacts = m_tmpSolverContactConstraintPool.size();
    const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
    const int rollings = m_tmpSolverContactRollingFrictionConstraintPool.size();
    const bool ours =
        numConstraints == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
        (info.m_solverMode &
         (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) == 0 &&
        contactScale_.size() == static_cast<size_t>(contacts) &&
        frictionScale_.size() == static_cast<size_t>(frictions) &&
        rollingScale_.size() == static_cast<size_t>(rollings) &&
        m_orderTmpConstraintPool.size() >= contacts &&
        m_orderFrictionConstraintPool.size() >= frictions;
    if (!ours)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
            info, debugDrawer);

    btScalar residual = 0.f;
    // Contact and friction rows are solved for the world's iteration count only (joints
    // may ask for more; there are none here).
    if (iteration >= info.m_numIterations) return residual;
    passes_.contactRows += static_cast<std::uint64_t>(contacts);
    passes_.frictionRows += static_cast<std::uint64_t>(frictions);
    passes_.rollingRows += static_cast<std::uint64_t>(rollings);
    return unitFactors_ ? runPasses<true>() : runPasses<false>();
}

template <bool kUnit>
btScalar ContactSolver::runPasses() {
    const int contacts = m_tmpSolverContactConstraintPool.size();
    const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
    const int rollings = m_tmpSolverContactRollingFrictionConstraintPool.size();
    btScalar residual = 0.f;
    btSolverBody* solverBodies = &m_tmpSolverBodyPool[0];
    // Bullet's shared body for everything static (-1 before any static body took part).
    const int fixedBody = m_fixedBodyId;
    btSolverConstraint* contactRows = contacts ? &m_tmpSolverContactConstraintPool[0] : nullptr;

    for (int j = 0; j < contacts; ++j) {
        const int k = m_orderTmpConstraintPool[j];
        const btSolverConstraint& row = contactRows[k];
        const btScalar delta = solveRow<false, kUnit>(solverBodies, fixedBody, row);
        residual = btMax(residual, squaredResidual(delta, contactScale_[static_cast<size_t>(k)]));
    }
    for (int j = 0; j < frictions; ++j) {
        const int k = m_orderFrictionConstraintPool[j];
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[k];
        const btScalar total = contactRows[row.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            row.m_lowerLimit = -(row.m_friction * total);
            row.m_upperLimit = row.m_friction * total;
            const btScalar delta = solveRow<true, kUnit>(solverBodies, fixedBody, row);
            residual =
                btMax(residual, squaredResidual(delta, frictionScale_[static_cast<size_t>(k)]));
        }
    }
    for (int j = 0; j < rollings; ++j) {
        btSolverConstraint& row = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const btScalar total = contactRows[row.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            btScalar magnitude = row.m_friction * total;
            if (magnitude > row.m_friction) magnitude = row.m_friction;
            row.m_lowerLimit = -magnitude;
            row.m_upperLimit = magnitude;
            const btScalar delta = solveRow<true, kUnit, true>(solverBodies, fixedBody, row);
            residual =
                btMax(residual, squaredResidual(delta, rollingScale_[static_cast<size_t>(j)]));
        }
    }
    return residual;
}

}  // namespace eng::detail
