#include "engine/physics/detail/contact_solver.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::detail {
namespace {

#if defined(__SSE2__)
// The same arithmetic four lanes at a time: each lane rounds exactly as the scalar
// operation would, the sums of a dot product are taken in Bullet's order, and the
// fourth lane of a body's velocities is left as it was.
inline __m128 load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

// (a.x * b.x + a.y * b.y) + a.z * b.z, as btVector3::dot.
inline btScalar dot(__m128 a, __m128 b) {
    const __m128 p = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    s = _mm_add_ss(s, _mm_movehl_ps(p, p));
    return _mm_cvtss_f32(s);
}

inline btScalar towardBody(const btVector3& normal, const btVector3& turn,
                           const btSolverBody& body) {
    return dot(load(normal), load(body.m_deltaLinearVelocity)) +
           dot(load(turn), load(body.m_deltaAngularVelocity));
}

// btSolverBody::internalApplyImpulse(normal * invMass, angular, impulse).
inline void applyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                         btScalar impulse) {
    if (!body.m_originalBody) return;
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 amount = _mm_set1_ps(impulse);
    const __m128 linear =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(load(normal), load(body.m_invMass)), amount),
                   load(body.m_linearFactor));
    const __m128 angularStep =
        _mm_mul_ps(load(angular), _mm_mul_ps(amount, load(body.m_angularFactor)));
    _mm_storeu_ps(body.m_deltaLinearVelocity.m_floats,
                  _mm_add_ps(load(body.m_deltaLinearVelocity), _mm_and_ps(linear, xyz)));
    _mm_storeu_ps(body.m_deltaAngularVelocity.m_floats,
                  _mm_add_ps(load(body.m_deltaAngularVelocity), _mm_and_ps(angularStep, xyz)));
}
#else
inline btScalar towardBody(const btVector3& normal, const btVector3& turn,
                           const btSolverBody& body) {
    return normal.dot(body.m_deltaLinearVelocity) + turn.dot(body.m_deltaAngularVelocity);
}

inline void applyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                         btScalar impulse) {
    body.internalApplyImpulse(normal * body.internalGetInvMass(), angular, impulse);
}
#endif

// One row, as Bullet's scalar row solver works it (same operations in the same order):
// the impulse change that brings the row's relative velocity to its target, clamped so
// the accumulated impulse stays within the row's limits, applied to both bodies.
template <bool kUpperLimit>
inline btScalar solveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    const btScalar towardA = towardBody(c.m_contactNormal1, c.m_relpos1CrossNormal, a);
    const btScalar towardB = towardBody(c.m_contactNormal2, c.m_relpos2CrossNormal, b);
    delta -= towardA * c.m_jacDiagABInv;
    delta -= towardB * c.m_jacDiagABInv;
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
    applyImpulse(a, c.m_contactNormal1, c.m_angularComponentA, delta);
    applyImpulse(b, c.m_contactNormal2, c.m_angularComponentB, delta);
    return delta;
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
    fillScales(m_tmpSolverContactConstraintPool, contactScale_);
    fillScales(m_tmpSolverContactFrictionConstraintPool, frictionScale_);
    fillScales(m_tmpSolverContactRollingFrictionConstraintPool, rollingScale_);
    return result;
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
    btSolverBody* solverBodies = &m_tmpSolverBodyPool[0];
    btSolverConstraint* contactRows = contacts ? &m_tmpSolverContactConstraintPool[0] : nullptr;

    for (int j = 0; j < contacts; ++j) {
        const int k = m_orderTmpConstraintPool[j];
        const btSolverConstraint& row = contactRows[k];
        const btScalar delta = solveRow<false>(solverBodies[row.m_solverBodyIdA],
                                               solverBodies[row.m_solverBodyIdB], row);
        residual = btMax(residual, squaredResidual(delta, contactScale_[static_cast<size_t>(k)]));
    }
    for (int j = 0; j < frictions; ++j) {
        const int k = m_orderFrictionConstraintPool[j];
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[k];
        const btScalar total = contactRows[row.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            row.m_lowerLimit = -(row.m_friction * total);
            row.m_upperLimit = row.m_friction * total;
            const btScalar delta = solveRow<true>(solverBodies[row.m_solverBodyIdA],
                                                  solverBodies[row.m_solverBodyIdB], row);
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
            const btScalar delta = solveRow<true>(solverBodies[row.m_solverBodyIdA],
                                                  solverBodies[row.m_solverBodyIdB], row);
            residual =
                btMax(residual, squaredResidual(delta, rollingScale_[static_cast<size_t>(j)]));
        }
    }
    return residual;
}

}  // namespace eng::detail
